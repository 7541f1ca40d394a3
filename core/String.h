#pragma once

class wFile;

// The engine's text: a heap block of exactly length + 1 bytes (characters and a zero).
// Byte-wise and case-sensitive; every change builds a new block. Not an Object, but its
// virtual slots mirror Object's so strings serialise the same way.
class String {
public:
    String();
    String(const char* text);
    explicit String(char c);
    explicit String(int value);   // decimal text
    explicit String(float value); // fixed-point text, four truncated decimals
    String(const String& other);
    virtual ~String();

    virtual void serialize(wFile* file);
    virtual void import(wFile* file);

    const char* getCString() const { return data; }
    int getLength() const { return length; }
    bool isEmpty() const { return length == 0; }
    char operator[](int i) const { return data[i]; }

    String& operator=(const String& other);
    String& operator=(const char* text);
    String& operator=(char c);
    String& operator=(int value);

    String& operator+=(const String& other);
    String& operator+=(char c);
    void append(char c);

    String operator+(const String& other) const;
    String operator+(const char* text) const;
    String operator+(char c) const;
    String operator+(int value) const;
    String operator+(float value) const;
    String operator+(double value) const { return *this + static_cast<float>(value); }

    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    // Byte-wise order, so strings can key ordered containers.
    bool operator<(const String& other) const;

    int find(const String& pattern) const;
    int find(const char* pattern) const;
    // Inserts before index position - 1 (position 1 is the front); position <= 0 does nothing.
    void insert(const String& text, int position);
    void erase(int position, int count);
    // First occurrence only.
    void replace(const String& from, const String& to);
    void replace(const char* from, const char* to);
    String toLower() const;

    // Both '/' and '\' separate. The extension follows the file name's last dot, a folder's
    // dots are none ("my.scenes/room.v2.wrl": base name "room.v2", extension "wrl"); a
    // path whose file name has no dot is its own extension.
    String getBaseName() const;
    String getExtension() const;
    String getPath() const;

    int getInt() const;
    float getFloat() const;
    bool getBool() const;

private:
    void assign(const char* text, int n);

    char* data = nullptr;
    int length = 0;
};
