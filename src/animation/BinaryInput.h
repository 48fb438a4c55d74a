#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The file ends inside a record.
class RTruncated : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fixed-size binary values from a file, big-endian (XDR) unless told
// otherwise. Reading past the end throws RTruncated.
class TBinaryInput {
public:
    explicit TBinaryInput(const std::string& file);
    bool IsOpen() const { return m_file != nullptr; }
    long long Size() const { return m_size; }
    long long Pos() const { return m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }

    void SetBigEndian(bool big) { m_bSwap = big != kHostBigEndian; }
    void Read(void* into, size_t n);
    // Throws RTruncated unless n more bytes follow: checked before sizing
    // buffers from counts in the file.
    void Need(long long n) const;
    void Skip(long long n);
    int32_t Int();
    float Float();
    double Double();
    // n floats or doubles, swapped as needed.
    void Floats(float* into, size_t n);
    void Doubles(double* into, size_t n);

private:
    static constexpr bool kHostBigEndian = false; // Linux targets here are little-endian
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    long long m_size = 0, m_pos = 0;
    bool m_bSwap = true;
};
