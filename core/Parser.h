#pragma once

#include "core/Object.h"
#include "core/String.h"

// The engine's tokenizer for text files: loads a whole file and hands out tokens and quoted
// strings from a position the caller owns.
class Parser : public Object {
public:
    Parser();
    ~Parser() override;
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Reads the file through wFile (disk, container or packed). A UTF-8 byte-order mark at
    // its start is passed over, here and in setText: editors write one unasked.
    void loadFile(const String& name);
    // Parses bytes already in memory (copied).
    void setText(const char* bytes, int size);
    // The user frees the text when parsing is done.
    void releaseText();

    // Skips blanks, tabs, line breaks and "#" comments; one of { } [ ] ( ) = , is a token by
    // itself; other runs end at a blank or one of those. Runs longer than 511 bytes are
    // cut, between UTF-8 letters (the rest of the run is skipped). The empty string at the end of the text.
    String nextToken(int& position);
    // The same, but only a blank ends the run: "1,5" and "a=b" are one word each.
    String nextWord(int& position);
    // nextToken, but a number written with a decimal comma ("2,5": digits, the comma and
    // digits, no blank between) stays one token, so a reader names it as the user wrote it
    // and the comma does not shift the values after it.
    String nextNumberToken(int& position);
    // The text between quotation marks; "-empty-" (position unchanged) when the next
    // character is not a quotation mark; the empty string at the end of the text.
    String nextQuotedString(int& position);
    // The same, but the text ends at its line's end when no quotation mark closes it there:
    // closed says whether one did. A forgotten quotation mark costs that line alone.
    String nextQuotedStringInLine(int& position, bool& closed);
    int getFileSize() const { return fileSize; }
    // The character at position; 0 outside the text.
    char charAt(int position) const { return position >= 0 && position < fileSize ? text[position] : 0; }
    // The line (from 1) that holds position; "\n", "\r\n" and a lone "\r" each end a line.
    int lineAt(int position) const;
    // Whether the next token or quoted string after position starts on a later line than
    // position, or nothing follows at all.
    bool nextIsOnLaterLine(int position) const;

    const String& getLastToken() const { return lastToken; }
    const String& getPreviousToken() const { return previousToken; }
    const String& getEarlierToken() const { return earlierToken; }
    const String& getFileName() const { return fileName; }

    static const int maxTokenLength = 511;

    // The scanning steps, shared with the other readers of token text (which differ in the
    // characters that stand alone). Skips blanks, tabs, line breaks and "#" comments (a
    // comment runs to its line's end); false at the end of the text.
    static bool skipSpaceAndComments(const char* text, int size, int& position);
    // At a token's first character: copies the token into buffer (maxTokenLength + 1 bytes),
    // zero-terminated, and moves position past it. One of singles is a token by itself; any
    // other run ends before a blank or one of singles, and is cut at maxTokenLength (back to
    // the start of a UTF-8 letter the cut would split) with its rest skipped. Returns the
    // length copied.
    static int scanToken(const char* text, int size, int& position, const char* singles, char* buffer);
    // The line ends in text from from to before to: "\n", "\r\n" and a lone "\r" count
    // once each.
    static int lineEndsBetween(const char* text, int size, int from, int to);
    // The bytes of a UTF-8 byte-order mark at the start of text (3), or 0.
    static int byteOrderMarkLength(const char* text, int size);
    // Why text cannot be read as the engine's text files are (ASCII or UTF-8): "is in UTF-16"
    // for a UTF-16 byte-order mark or zero bytes among the first characters, "holds zero
    // bytes" for other such text; empty when it can.
    static String encodingProblem(const char* text, int size);
    // The same for the text loaded.
    String encodingProblem() const { return encodingProblem(text, fileSize); }

private:
    // Returns false at the end of the text.
    bool skipSpaceAndComments(int& position) const;
    // The one reader of quoted text: inLine ends it at its line's end.
    String quoted(int& position, bool& closed, bool inLine);
    String nextRun(int& position, const char* singles);

    char* text = nullptr;
    char token[maxTokenLength + 1];
    int fileSize = 0;
    String lastToken;
    String previousToken;
    String earlierToken;
    String fileName;
    // lineAt's count so far: lines ended before countedTo.
    mutable int countedTo = 0;
    mutable int countedLines = 1;
};
