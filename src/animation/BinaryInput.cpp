/*
 * Reads fixed-size values from a binary file, keeping a byte position against the file size taken
 * when it opens. Read is the one path to the bytes. It checks the remaining size before copying,
 * so a short file throws RTruncated before any data is taken. Int, Float, Double and the array
 * readers all go through Read and reverse the byte order when m_bSwap is set.
 */
#include "animation/BinaryInput.h"

#include <bit>
#include <cstring>

namespace {

template <class T>
T Swapped(T value)
{
    // Works on the bytes through memcpy, so any trivially copyable T can be reversed; for four
    // bytes, b[0] trades with b[3] and b[1] with b[2].
    unsigned char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    std::memcpy(&value, b, sizeof(T));
    return value;
}

template <class T>
void SwapAll(T* values, size_t n)
{
    for (size_t i = 0; i < n; ++i) values[i] = Swapped(values[i]);
}

} // namespace

TBinaryInput::TBinaryInput(const std::string& file) : m_file(std::fopen(file.c_str(), "rb"), &std::fclose)
{
    static_assert(std::endian::native == std::endian::little);
    // A failed open leaves m_size at 0, so every later read of one or more bytes throws.
    if (!m_file) return;
    std::setvbuf(m_file.get(), nullptr, _IOFBF, 1 << 20);
    std::fseek(m_file.get(), 0, SEEK_END);
    m_size = std::ftell(m_file.get());
    std::fseek(m_file.get(), 0, SEEK_SET);
}

void TBinaryInput::Read(void* into, size_t n)
{
    if (static_cast<long long>(n) > m_size - m_pos || std::fread(into, 1, n, m_file.get()) != n)
        throw RTruncated("the file ends inside a frame");
    m_pos += static_cast<long long>(n);
}

void TBinaryInput::Need(long long n) const
{
    if (n < 0 || n > m_size - m_pos) throw RTruncated("the file ends inside a frame");
}

void TBinaryInput::Skip(long long n)
{
    if (n < 0 || n > m_size - m_pos) throw RTruncated("the file ends inside a frame");
    std::fseek(m_file.get(), static_cast<long>(n), SEEK_CUR);
    m_pos += n;
}

int32_t TBinaryInput::Int()
{
    int32_t v;
    Read(&v, sizeof v);
    return m_bSwap ? Swapped(v) : v;
}

float TBinaryInput::Float()
{
    float v;
    Floats(&v, 1);
    return v;
}

double TBinaryInput::Double()
{
    double v;
    Doubles(&v, 1);
    return v;
}

void TBinaryInput::Floats(float* into, size_t n)
{
    Read(into, n * sizeof(float));
    if (m_bSwap) SwapAll(reinterpret_cast<uint32_t*>(into), n);
}

void TBinaryInput::Doubles(double* into, size_t n)
{
    Read(into, n * sizeof(double));
    if (m_bSwap) SwapAll(reinterpret_cast<uint64_t*>(into), n);
}
