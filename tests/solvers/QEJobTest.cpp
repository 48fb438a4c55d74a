/*
 * Tests that WriteQEJobFiles picks pw.x or cp.x from the calculation and writes qe_conf.sh,
 * pw.pwin and run.sh into the job folder. A cp-family task in a folder whose path holds a blank is
 * refused with one message, and the folder stays empty, while pw.x accepts the same kind of path.
 */
#include "fileio/FileIoFixtures.h"
#include "jobs/WorkDirNode.h"
#include "model/MainModel.h"
#include "solvers/QEJob.h"
#include "solvers/QEParams.h"
#include "support/RecordingInteraction.h"
#include "support/SmallModels.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// The calculation picks the program the job runs; a Car-Parrinello job is
// refused in a folder whose path holds a blank before anything is written,
// where a pw.x job goes ahead.
TEST(QEJob, CalculationPicksTheProgramAndCpxRefusesBlanks)
{
    ScopedUserHome home;
    TAtomParam::Initialize(home.ElementTableFile());
    const TMainModel si = SiliconModel();

    // An empty program marks a refused case.
    const struct {
        const char* task;
        const char* folder;
        const char* program; // empty: refused
    } cases[] = {
        {"scf", "plain", "pw.x"},
        {"scf", "with blank", "pw.x"},
        {"cp", "plain", "cp.x"},
        {"vc-cp", "with blank", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.task) + " in " + c.folder);
        TQEParams param;
        param.SetVal("TASK", c.task);
        param.AttrFor("Si").values["Pseudo"] = "Si.pz-vbc.UPF";
        // Each task gets its own folder under the scoped home, some with a blank in the last
        // component.
        const fs::path folder = fs::path(home.File(c.task)) / c.folder;
        fs::create_directories(folder);
        RSaveProjResult files;
        ScopedRecording recording;
        const bool written = WriteQEJobFiles(folder.string(), si, param, param.GetKeyword(), 2, false, files);
        if (!*c.program) {
            EXPECT_FALSE(written);
            ASSERT_EQ(recording.messages.size(), 1u);
            EXPECT_EQ(recording.messages[0].text, "Do not include spaces in the file path when cp.x is used.");
            // The refusal comes before any file is created.
            EXPECT_TRUE(fs::is_empty(folder));
            continue;
        }
        ASSERT_TRUE(written);
        // The program lies beside the configured pw.x, when there is one.
        const std::string conf = ReadText((folder / "qe_conf.sh").string());
        const size_t at = conf.find("QE_BIN=");
        ASSERT_NE(at, std::string::npos);
        // Cuts out the QE_BIN line, from "QE_BIN=" to the end of that line.
        const std::string line = conf.substr(at, conf.find('\n', at) - at);
        // Accepts either the bare quoted program name or a path ending in it.
        EXPECT_TRUE(line.ends_with("'" + std::string(c.program) + "'") || line.ends_with("/" + std::string(c.program) + "'"))
            << line;
        EXPECT_NE(ReadText((folder / "pw.pwin").string()).find("calculation   = '" + std::string(c.task) + "'"),
                  std::string::npos);
        const std::string script = ReadText((folder / "run.sh").string());
        // The run script reads pw.pwin and writes pw.pwout whichever program runs.
        EXPECT_NE(script.find("mpirun -n \"$NUM_PROC\" \"$QE_BIN\" -in pw.pwin > pw.pwout"), std::string::npos);
    }
}
