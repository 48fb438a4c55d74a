#pragma once
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Reads a text file line by line, forwards or backwards, a 64 KiB block
// at a time, so files of any size stream through. CR, LF and CR LF all end a
// line; a final line break adds no empty line. Bytes are kept as they are.
class TFileReader {
public:
    static constexpr int kBlockSize = 1 << 16;

    explicit TFileReader(const std::string& filename);
    // Starts over on another file; reading needs FileReset or FileResetInv.
    void Create(const std::string& filename);

    bool IsOpen() const { return m_file.is_open(); }
    const std::string& GetFileName() const { return m_fileName; }

    // Forwards from the first line.
    void FileReset();
    // The next line; false at the end.
    bool line_input(std::string& s);
    // Backwards from the last line.
    void FileResetInv();
    // The line before the previous one read; false at the beginning.
    bool line_input_inv(std::string& s);

    bool FileEof() const;
    bool FileBof() const;
    // Bytes from the start of the file to the reading point.
    int64_t GetCurrentPos() const { return m_pos; }
    // Lines read since the last reset.
    int64_t GetCurrentLine() const { return m_line; }

    // The whole text, and all lines; the reading point is left where it is.
    std::string GetString() const;
    std::vector<std::string> GetStringList() const;

private:
    enum class EDirection { None, Forward, Backward };

    // The byte at index, loading the block that holds it; -1 outside the file.
    int ByteAt(int64_t index);

    std::string m_fileName;
    std::ifstream m_file;
    int64_t m_size = 0;
    EDirection m_direction = EDirection::None;
    int64_t m_pos = 0;
    int64_t m_line = 0;
    bool m_lineBeforePos = false; // backwards: a (maybe empty) line ends at m_pos
    std::array<char, kBlockSize> m_block{};
    int64_t m_blockStart = 0;
    int64_t m_blockLength = 0;
};
