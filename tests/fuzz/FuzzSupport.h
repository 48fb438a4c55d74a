#pragma once
// What every reader fuzz target shares: the element table, quiet messages,
// and the input bytes as a file, since the readers take file names.
#include "fileio/TextRecords.h"
#include "model/AtomParam.h"
#include "model/Message.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// FuzzSupport.cpp, linked into every target, starts each run with the
// shipped element table and messages going to the debug log.

// One file per process, rewritten for every input and removed at exit.
class TFuzzInputFile {
public:
    explicit TFuzzInputFile(const char* extension) : m_path("/tmp/zelvane_fuzz_" + std::to_string(getpid()) + extension)
    {
    }
    ~TFuzzInputFile() { std::remove(m_path.c_str()); }

    const std::string& Write(const uint8_t* data, size_t size) const
    {
        std::FILE* f = std::fopen(m_path.c_str(), "wb");
        if (!f) std::abort();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
        return m_path;
    }

private:
    std::string m_path;
};
