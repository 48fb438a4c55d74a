#include "model/ByteStream.h"

namespace {
bool IsAscii(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}
} // namespace

TByteWriter::TByteWriter(std::function<bool(const uint8_t*, size_t)> sink, size_t blockSize)
    : m_block(blockSize), m_buffer(&m_block), m_size(0), m_sink(std::move(sink))
{
}

TByteWriter::~TByteWriter()
{
    if (m_sink) Finish();
    else m_buffer->resize(m_size);
}

bool TByteWriter::Finish()
{
    if (m_sink && m_size > 0) {
        m_ok = m_ok && m_sink(m_buffer->data(), m_size);
        m_size = 0;
    }
    return m_ok;
}

void TByteWriter::MakeRoom(size_t n)
{
    if (m_sink) {
        Finish();
        if (n > m_buffer->size()) m_buffer->resize(n);
        return;
    }
    m_buffer->resize(std::max({m_buffer->capacity(), 2 * m_buffer->size(), m_size + n + 4096}));
}

void TByteWriter::PutString(const std::string& utf8)
{
    // Names and flags are nearly always ASCII: one code unit per byte.
    if (IsAscii(utf8)) {
        Put<int32_t>(static_cast<int32_t>(utf8.size()));
        uint8_t* at = Grow(2 * utf8.size());
        for (size_t k = 0; k < utf8.size(); ++k) {
            at[2 * k] = static_cast<uint8_t>(utf8[k]);
            at[2 * k + 1] = 0;
        }
        return;
    }
    const std::u16string units = Utf8ToUtf16(utf8);
    Put<int32_t>(static_cast<int32_t>(units.size()));
    for (const char16_t u : units) Put<uint16_t>(u);
}

std::string TByteReader::GetString()
{
    const int32_t count = Get<int32_t>();
    if (count < 0 || static_cast<size_t>(count) * 2 > m_bytes.size() - static_cast<size_t>(m_pos))
        throw std::out_of_range("snapshot string is truncated");
    const uint8_t* p = m_bytes.data() + m_pos;
    m_pos += 2 * count;
    std::string ascii(static_cast<size_t>(count), '\0');
    for (int32_t k = 0; k < count; ++k) {
        if (p[2 * k + 1] != 0 || p[2 * k] >= 0x80) {
            std::u16string units(static_cast<size_t>(count), u'\0');
            for (int32_t j = 0; j < count; ++j) units[static_cast<size_t>(j)] = static_cast<char16_t>(p[2 * j] | (p[2 * j + 1] << 8));
            return Utf16ToUtf8(units);
        }
        ascii[static_cast<size_t>(k)] = static_cast<char>(p[2 * k]);
    }
    return ascii;
}

// Invalid UTF-8 bytes become U+FFFD rather than being dropped silently.
std::u16string Utf8ToUtf16(const std::string& utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > utf8.size()) {
                len = 1;
            } else {
                cp = c & (0x7F >> len);
                for (size_t k = 1; k < len; ++k) {
                    const auto cc = static_cast<unsigned char>(utf8[i + k]);
                    if ((cc & 0xC0) != 0x80) { cp = 0xFFFD; len = 1; break; }
                    cp = (cp << 6) | (cc & 0x3F);
                }
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
