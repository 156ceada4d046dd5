#pragma once
// AviChunkList: the chunks of one stream of an AVI file, in file order, for
// the stream copy. A large file has millions of them, so past the first
// block they are kept in an unnamed temporary file rather than in memory,
// and read back a block at a time by cursors: memory stays the same
// whatever the size of the file. Not thread-safe.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

// One data chunk of a stream: where its 8-byte header starts, its payload's
// size, and for video whether an index marks it a key frame.
struct AviChunkRef {
    int64_t offset = 0;
    uint32_t size = 0;
    uint32_t id = 0;   // the chunk's FourCC as stored ("00dc", "01wb", ...)
    bool key = false;

    int64_t data() const { return offset + 8; }
    // Where the next chunk may start: chunks are word aligned.
    int64_t storedEnd() const { return data() + size + (size & 1); }
};

class AviChunkList {
public:
    static constexpr size_t kBlockChunks = 4096;

    AviChunkList() = default;
    ~AviChunkList();
    AviChunkList(AviChunkList&& other) noexcept;
    AviChunkList& operator=(AviChunkList&& other) noexcept;
    AviChunkList(const AviChunkList&) = delete;
    AviChunkList& operator=(const AviChunkList&) = delete;

    // Throws KelvaraError "<temporary folder>: <cause>" when the temporary
    // file cannot be made or written.
    void push_back(const AviChunkRef& chunk);
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Reads the chunks at any index, cheaply when the indexes asked for
    // follow each other; it holds one block, so it is made once the list is
    // complete and updated. Throws KelvaraError when the temporary file
    // cannot be read.
    class Cursor {
    public:
        explicit Cursor(const AviChunkList& list) : list_(list) {}
        const AviChunkRef& operator[](size_t index);

    private:
        const AviChunkList& list_;
        std::vector<AviChunkRef> block_;
        size_t first_ = SIZE_MAX;   // index of block_'s first chunk
    };

    // Calls `change` with every chunk, in order, and keeps what it changes.
    template <typename Change>
    void update(Change change)
    {
        std::vector<AviChunkRef> block;
        for (size_t first = 0; first < spilled_; first += kBlockChunks) {
            readBlock(first, block);
            for (AviChunkRef& chunk : block)
                change(chunk);
            writeBlock(first, block);
        }
        for (AviChunkRef& chunk : tail_)
            change(chunk);
    }

private:
    void readBlock(size_t first, std::vector<AviChunkRef>& into) const;
    void writeBlock(size_t first, const std::vector<AviChunkRef>& block);

    std::vector<AviChunkRef> tail_;   // the chunks after the spilled ones
    size_t spilled_ = 0;              // chunks in the temporary file, whole blocks
    size_t size_ = 0;
    int fd_ = -1;
};
