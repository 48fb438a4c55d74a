#include "model/AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

bool WriteFileAtomically(const std::string& path, const std::function<bool(std::ostream&)>& write)
{
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    // Something left under that name, a link above all, is not written through.
    std::remove(tmp.c_str());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        const bool written = write(out);
        out.flush();
        if (!written || !out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool OverwriteFile(const std::string& path, const std::function<bool(std::ostream&)>& write)
{
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) out.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!out) return false;
    const bool written = write(out);
    out.flush();
    const std::streamoff size = out.tellp();
    if (!written || !out || size < 0) return false;
    out.close();
    std::error_code ec;
    std::filesystem::resize_file(path, static_cast<uintmax_t>(size), ec);
    return !ec;
}

bool WriteFileAtomically(const std::string& path, std::string_view content)
{
    return WriteFileAtomically(path, [content](std::ostream& out) {
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return static_cast<bool>(out);
    });
}

namespace {

// One read into a buffer sized from the file's length: large files are
// neither copied byte by byte nor regrown.
template <class Bytes>
bool ReadSized(const std::string& path, Bytes& content)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    content.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(content.data()), size);
    return static_cast<bool>(in);
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& content) { return ReadSized(path, content); }

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& content) { return ReadSized(path, content); }
