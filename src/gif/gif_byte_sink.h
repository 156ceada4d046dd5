#pragma once
// Where the GIF writer puts its bytes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

class ReplacingFile;

class GifByteSink {
public:
    virtual ~GifByteSink() = default;
    // Raises KelvaraError with the system's message when the bytes cannot be written.
    virtual void write(const uint8_t* data, size_t size) = 0;
};

// Collects the bytes in memory.
class GifMemorySink : public GifByteSink {
public:
    void write(const uint8_t* data, size_t size) override
    {
        bytes_.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Writes to a file that is published only when complete; the bytes are
// gathered into large writes. flush() before committing the file.
class GifFileSink : public GifByteSink {
public:
    explicit GifFileSink(ReplacingFile& file) : file_(file) {}
    void write(const uint8_t* data, size_t size) override;
    void flush();

private:
    ReplacingFile& file_;
    QByteArray pending_;
};
