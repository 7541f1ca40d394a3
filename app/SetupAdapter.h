#pragma once

#include <string>

// What the setup dialog asks of the graphics adapter: adapters, their display modes, the
// desktop mode and multisampling support. The program answers from the platform's adapter
// object; tests answer from fixed lists.
class SetupAdapter {
public:
    // The display formats the dialog can offer.
    enum class Format { Unknown, R5G6B5, X1R5G5B5, A1R5G5B5, R8G8B8, X8R8G8B8, A8R8G8B8 };

    struct Mode {
        int width = 0;
        int height = 0;
        int refreshRate = 0; // Hz; 0 when it does not apply
        Format format = Format::Unknown;
    };

    virtual ~SetupAdapter() = default;

    virtual int getAdapterCount() = 0;
    // False when the adapter cannot say; description and driver keep what they got.
    virtual bool getAdapterIdentifier(int adapter, std::string& description, std::string& driver) = 0;
    virtual int getAdapterModeCount(int adapter) = 0;
    virtual bool enumAdapterModes(int adapter, int mode, Mode& displayMode) = 0;
    virtual bool getAdapterDisplayMode(int adapter, Mode& displayMode) = 0;
    virtual bool checkDeviceMultiSampleType(int adapter, Format format, bool windowed, int samples) = 0;

    // Bit depth as the texture format request counts it (15 for the 1-5-5-5 formats).
    static int formatBits(Format format);
    static bool formatHasAlpha(Format format);
};
