#pragma once
// A line-oriented text file over a C stream with a growing line buffer. Lines
// end at CR, LF, CR LF or LF CR; the file position of each line is kept so a
// line can be read again (Seek to LineStart). Base of the DXF reader.
//
// Inside the program text is UTF-8. A file opened in Windows-1252 form is
// converted at this border: Text() gives the line as UTF-8 and WriteLine
// writes Windows-1252 bytes. Positions and LineLength() stay byte counts of the file.

#include "cad/HeapString.h"

#include <cstdio>

class CTextFile {
public:
    enum class Encoding { Utf8, Windows1252 };

    CTextFile() = default;
    virtual ~CTextFile();
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    // Closes the file, then builds directory + "/" + name + extension (the
    // extension carries its own point) in the line buffer; the directory alone
    // without name and extension; null for a null directory.
    const char* BuildPath(const char* directory, const char* name, const char* extension);
    bool OpenRead(const char* directory, const char* name, const char* extension, int minimumBuffer = 80);
    bool OpenWrite(const char* directory, const char* name, const char* extension);
    bool IsOpen() const { return stream_ != nullptr; }
    // Writes the text and a line feed and flushes; false when closed or when
    // the write failed.
    bool WriteLine(const char* text);
    // The next line into the buffer; false at the end of the file.
    bool ReadLine();
    // The current line without its ending, as UTF-8.
    const char* Text();
    long LineLength() const { return lineLength_; }
    long LineStart() const { return lineStart_; }
    long NextLinePosition() const { return lineStart_ + lineLength_ + endingLength_; }
    int LineNumber() const { return lineNumber_; }
    void SetLineNumber(int n) { lineNumber_ = n; }
    int BufferCapacity() const { return capacity_; }
    bool Rewind();
    bool Seek(long offset, int origin = SEEK_SET);
    // False when closing revealed a failed write.
    bool Close();

    void SetEncoding(Encoding e) { encoding_ = e; }
    Encoding GetEncoding() const { return encoding_; }

private:
    int lineNumber_ = 0;
    CHeapString buffer_;
    FILE* stream_ = nullptr;
    int capacity_ = 0;
    long lineStart_ = 0;
    long lineLength_ = 0;
    int endingLength_ = 0;
    Encoding encoding_ = Encoding::Utf8;
    CHeapString converted_;
};
