#pragma once
#include "fileio/FileType.h"
#include "model/Group.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TMainModel;

// Readers and writers return false either after showing their own message or
// with error set for the caller to show.
using TStructureReader = std::function<bool(const std::string& file, TMainModel& model, std::string& error)>;
using TFramesReader = std::function<bool(const std::string& file, TGroup<TMainModel>& frames, std::string& error)>;
// A solver output read once: its final structure with the results into
// model, and the geometry of each step into steps for the animation.
using TStepsReader =
    std::function<bool(const std::string& file, TMainModel& model, TGroup<TMainModel>& steps, std::string& error)>;
using TStructureWriter = std::function<bool(const std::string& file, const TMainModel& model, std::string& error)>;
// The frames a sequence writer walks through: frame(i, model) puts frame i
// into model (false when it cannot); each frame's MD step and time in ps.
struct RFrameSequence {
    int nFrame = 0;
    std::function<bool(int i, TMainModel& model)> frame;
    std::function<int64_t(int i)> step;
    std::function<double(int i)> timePs;
};
using TSequenceWriter =
    std::function<bool(const std::string& file, const RFrameSequence& frames, std::string& error)>;
// What follows a successful read, on the model or on every frame (bond
// perception for formats without bonds, for example).
using TAfterRead = std::function<void(TMainModel& model)>;
// Whether a file's content belongs to some program or kind.
using TContentTest = std::function<bool(const std::string& file)>;
// How many frames, models or molecules a file holds.
using TContentCounter = std::function<int(const std::string& file)>;

struct RNamedContentTest {
    std::string name; // the program's name, as "quantumespresso" or "gaussian"
    TContentTest accepts;
};

// What settles the kind of a file when its name leaves it open. Tests are
// asked in order; an empty entry accepts nothing.
struct RContentTests {
    std::vector<RNamedContentTest> solverInputs;  // ".in", ".dat"
    std::vector<RNamedContentTest> solverOutputs; // ".out*", ".log*"
    TContentTest akaiKkrInput;                    // files without extension
    TContentTest qeSolventMolecule;               // ".mol", ".mdl", ".molx"
    TContentCounter xyzFrames;                    // ".xyz", ".md"
    TContentCounter modelFrames;                  // ".zvm"
    TContentCounter mol2Molecules;                // ".mol2"
};

// Every format the program reads or writes, by kind. A format is connected by
// adding its entries in FileFormats.cpp; a kind without a reader cannot be
// opened and one without a writer cannot be saved.
struct RFileFormats {
    std::map<EFtype, TStructureReader> readers;
    std::map<EFtype, TFramesReader> frameReaders; // multi-frame kinds
    std::map<EFtype, TStepsReader> stepReaders;   // solver outputs whose steps open as frames
    std::map<EFtype, TStructureWriter> writers;
    // Formats that hold every frame of a sequence (a structure alone is one
    // frame), by lower-case extension.
    std::map<std::string, TSequenceWriter> sequenceWriters;
    std::map<EFtype, TAfterRead> afterRead;
    RContentTests contentTests;
};

RFileFormats& FileFormats();
