#include "fileio/FileReader.h"
#include "model/Message.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

TFileReader::TFileReader(const std::string& filename) { Create(filename); }

void TFileReader::Create(const std::string& filename)
{
    m_fileName = filename;
    m_file = std::ifstream(filename, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(filename, ec);
    m_size = (ec || !m_file.is_open()) ? 0 : static_cast<int64_t>(size);
    m_direction = EDirection::None;
    m_pos = 0;
    m_line = 0;
    m_lineBeforePos = false;
    m_blockStart = 0;
    m_blockLength = 0;
}

int TFileReader::ByteAt(int64_t index)
{
    if (index < 0 || index >= m_size) return -1;
    if (index < m_blockStart || index >= m_blockStart + m_blockLength) {
        // Backwards, the block ends at index so the bytes before it come cheap.
        m_blockStart = m_direction == EDirection::Backward ? std::max<int64_t>(0, index + 1 - kBlockSize) : index;
        m_file.clear();
        m_file.seekg(m_blockStart);
        m_file.read(m_block.data(), kBlockSize);
        m_blockLength = m_file.gcount();
        if (index >= m_blockStart + m_blockLength) return -1; // the file shrank under us
    }
    return static_cast<unsigned char>(m_block[static_cast<size_t>(index - m_blockStart)]);
}

void TFileReader::FileReset()
{
    m_direction = EDirection::Forward;
    m_pos = 0;
    m_line = 0;
}

bool TFileReader::line_input(std::string& s)
{
    if (m_direction != EDirection::Forward) {
        ShowMessage("Internal error: call FileReset()", EMsgType::Error);
        return false;
    }
    s.clear();
    if (m_pos >= m_size) return false;
    // A block at a time: the bytes up to a line end are appended at once.
    while (ByteAt(m_pos) >= 0) {
        const char* begin = m_block.data() + (m_pos - m_blockStart);
        const char* end = m_block.data() + m_blockLength;
        const char* stop = static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
        if (!stop) stop = end;
        if (const void* cr = std::memchr(begin, '\r', static_cast<size_t>(stop - begin))) stop = static_cast<const char*>(cr);
        s.append(begin, stop);
        m_pos += stop - begin;
        if (stop == end) continue;
        ++m_pos;
        if (*stop == '\r' && ByteAt(m_pos) == '\n') ++m_pos;
        break;
    }
    ++m_line;
    return true;
}

void TFileReader::FileResetInv()
{
    m_direction = EDirection::Backward;
    m_pos = m_size;
    m_line = 0;
    m_lineBeforePos = m_size > 0;
    // A final line break closes the last line rather than opening an empty one.
    const int last = ByteAt(m_pos - 1);
    if (last == '\n' || last == '\r') --m_pos;
    if (last == '\n' && ByteAt(m_pos - 1) == '\r') --m_pos;
}

bool TFileReader::line_input_inv(std::string& s)
{
    if (m_direction != EDirection::Backward) {
        ShowMessage("Internal error: call FileResetInv()", EMsgType::Error);
        return false;
    }
    s.clear();
    if (!m_lineBeforePos) return false;
    for (int c = ByteAt(m_pos - 1);; c = ByteAt(m_pos - 1)) {
        if (c < 0) {
            m_lineBeforePos = false;
            break;
        }
        --m_pos;
        if (c == '\r') break;
        if (c == '\n') {
            if (ByteAt(m_pos - 1) == '\r') --m_pos;
            break;
        }
        s += static_cast<char>(c);
    }
    std::reverse(s.begin(), s.end());
    ++m_line;
    return true;
}

bool TFileReader::FileEof() const { return m_pos >= m_size; }

bool TFileReader::FileBof() const { return m_direction == EDirection::Backward ? !m_lineBeforePos : m_pos == 0; }

std::string TFileReader::GetString() const
{
    std::ifstream in(m_fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> TFileReader::GetStringList() const
{
    TFileReader reader(m_fileName);
    reader.FileReset();
    std::vector<std::string> lines;
    for (std::string line; reader.line_input(line);) lines.push_back(std::move(line));
    return lines;
}
