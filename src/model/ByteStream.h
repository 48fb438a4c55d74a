#pragma once
#include "model/Group.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

// Little-endian primitives of the snapshot encoding. Strings travel as an
// int32 count of UTF-16 code units followed by the units.
class TByteWriter {
public:
    // Appends to bytes; the bytes hold exactly what was written once the
    // writer is gone.
    explicit TByteWriter(TGroup<uint8_t>& bytes) : m_buffer(&bytes.Items()), m_size(m_buffer->size()) {}
    // Hands the bytes to sink in blocks of about blockSize while they are
    // written, so a large snapshot goes out while it is still in the cache.
    // Finish hands over the rest; sink returns false on failure.
    TByteWriter(std::function<bool(const uint8_t*, size_t)> sink, size_t blockSize);
    ~TByteWriter();
    TByteWriter(const TByteWriter&) = delete;
    TByteWriter& operator=(const TByteWriter&) = delete;

    // Room for n more bytes in one step (appending to bytes only).
    void Reserve(size_t n)
    {
        if (!m_sink) m_buffer->reserve(m_size + n);
    }
    // False once the sink has failed.
    bool Finish();

    template <class T>
    void Put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        static_assert(std::endian::native == std::endian::little, "snapshots are little-endian");
        PutRaw(&value, sizeof value);
    }
    void PutBool(bool b) { Put<uint8_t>(b ? 1 : 0); }
    void PutString(const std::string& utf8);
    void PutRaw(const void* data, size_t size) { std::memcpy(Grow(size), data, size); }

private:
    // Room for n more bytes. The buffer grows (or is handed over) in large
    // steps, so the many small fields of a snapshot cost a copy each.
    uint8_t* Grow(size_t n)
    {
        if (m_size + n > m_buffer->size()) MakeRoom(n);
        uint8_t* at = m_buffer->data() + m_size;
        m_size += n;
        return at;
    }
    void MakeRoom(size_t n);

    std::vector<uint8_t> m_block;
    std::vector<uint8_t>* m_buffer;
    size_t m_size;
    std::function<bool(const uint8_t*, size_t)> m_sink;
    bool m_ok = true;
};

class TByteReader {
public:
    TByteReader(const TGroup<uint8_t>& bytes, int& position) : m_bytes(bytes.Items()), m_pos(position) {}

    template <class T>
    T Get()
    {
        T value{};
        GetRaw(&value, sizeof value);
        return value;
    }
    bool GetBool() { return Get<uint8_t>() != 0; }
    // A list length; every element takes at least one byte, so a count beyond
    // the remaining bytes is a damaged snapshot, not a reason to allocate.
    int32_t GetCount()
    {
        const auto n = Get<int32_t>();
        if (n < 0 || static_cast<size_t>(n) > m_bytes.size() - static_cast<size_t>(m_pos))
            throw std::out_of_range("bad count in snapshot");
        return n;
    }
    std::string GetString();
    // Throws std::out_of_range when the bytes run out (a truncated file).
    void GetRaw(void* data, size_t size)
    {
        if (size > m_bytes.size() - static_cast<size_t>(m_pos)) throw std::out_of_range("snapshot is truncated");
        std::memcpy(data, m_bytes.data() + m_pos, size);
        m_pos += static_cast<int>(size);
    }

private:
    const std::vector<uint8_t>& m_bytes;
    int& m_pos;
};

std::u16string Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(const std::u16string& utf16);
