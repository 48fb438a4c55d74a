#include "fileio/ZvXml.h"
#include "jobs/ProjFixtures.h"
#include "support/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

// Every element and attribute the format has, nested two levels, as the
// program writes it: one tab per level, CR LF, values escaped.
std::string FullProjectText()
{
    std::string t = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") +
                    "<zvpj zvver=\"" ZELVANE_VERSION "\" structfile=\"temp.zvm\" workdir=\"work2_QE_SCF\" "
                    "desc=\"water&#x20;&amp;&#x20;ice\" solver=\"quantumespresso\" cntworkdir=\"4\">\r\n";
    t += "\t<workdir name=\"work1_GAU_OPT\" solver=\"g16\" option=\"OPT\">\r\n"
         "\t\t<job name=\"Exec1\" status=\"end\" fetch=\"part\" message=\"done\" order=\"0\" desc=\"scan&#x20;(1)\">\r\n"
         "\t\t\t<script>run.sh</script>\r\n"
         "\t\t\t<incoord>gau.gjf</incoord>\r\n"
         "\t\t\t<output>gau.log</output>\r\n"
         "\t\t\t<outcoord>gau.fchk</outcoord>\r\n"
         "\t\t\t<check>check.sh</check>\r\n"
         "\t\t\t<restart>restart.sh</restart>\r\n"
         "\t\t\t<option>-q&#x20;long</option>\r\n"
         "\t\t\t<archive>after.zip</archive>\r\n"
         "\t\t\t<send_file>\r\n"
         "\t\t\t\t<local_file>gau.gjf</local_file>\r\n"
         "\t\t\t\t<remote_file>gau.gjf</remote_file>\r\n"
         "\t\t\t</send_file>\r\n"
         "\t\t\t<send_file>\r\n"
         "\t\t\t\t<local_file>basis.gbs</local_file>\r\n"
         "\t\t\t</send_file>\r\n"
         "\t\t\t<recv_file logfile=\"True\">\r\n"
         "\t\t\t\t<local_file>gau.log</local_file>\r\n"
         "\t\t\t\t<remote_file>gau.log</remote_file>\r\n"
         "\t\t\t</recv_file>\r\n"
         "\t\t\t<recv_file>\r\n"
         "\t\t\t\t<remote_file>gau.chk</remote_file>\r\n"
         "\t\t\t</recv_file>\r\n"
         "\t\t</job>\r\n"
         "\t\t<workdir name=\"work2_QE_SCF\" solver=\"quantumespresso\" option=\"SCF\">\r\n"
         "\t\t\t<job name=\"Exec2\" status=\"run\" fetch=\"no\" message=\"\" order=\"1\" desc=\"\"/>\r\n"
         "\t\t\t<workdir name=\"work4_QE_NSCF\" solver=\"quantumespresso\" option=\"NSCF\"/>\r\n"
         "\t\t</workdir>\r\n"
         "\t</workdir>\r\n"
         "\t<workdir name=\"work3_LMP_MD\" solver=\"lammps\" option=\"MD\"/>\r\n";
    const auto setting = [](const char* name, const char* result, const char* profile, const char* proc,
                            const char* doNotRun, const char* prefix) {
        return std::string("\t<job_setting name=\"") + name + "\">\r\n" + "\t\t<result>" + result + "</result>\r\n" +
               (*profile ? std::string("\t\t<profile>") + profile + "</profile>\r\n" : "\t\t<profile/>\r\n") +
               "\t\t<proc>" + proc + "</proc>\r\n" + "\t\t<thread>2</thread>\r\n" + "\t\t<solver>g16</solver>\r\n" +
               "\t\t<template>default.txt</template>\r\n" + "\t\t<option>-l&#x20;nodes=1</option>\r\n" +
               "\t\t<do_not_run>" + doNotRun + "</do_not_run>\r\n" + "\t\t<get_archive>True</get_archive>\r\n" +
               "\t\t<prefix>" + prefix + "</prefix>\r\n" + "\t\t<descinit>scan</descinit>\r\n" +
               "\t\t<seq_script>run_seqjob.sh</seq_script>\r\n" +
               "\t\t<remote_dir>/home/u/%ZV_PROJ%/</remote_dir>\r\n" + "\t</job_setting>\r\n";
    };
    t += setting("Exec1", "2", "cluster", "16", "False", "work");
    t += setting("Exec2", "1", "", "1", "True", "run");
    t += "</zvpj>\r\n";
    return t;
}

TEST(ProjFile, FullProjectReadsAndWritesBackByteIdentical)
{
    ProjFolder folder;
    WriteText(folder.file, FullProjectText());
    TProj proj;
    ASSERT_TRUE(proj.ReadFile(folder.file));

    EXPECT_EQ(proj.GetDirWork(), folder.InProj("work2_QE_SCF"));
    EXPECT_EQ(proj.GetDesc(), "water & ice");
    EXPECT_EQ(proj.GetCntWorkDir(), 4);
    EXPECT_EQ(proj.GetListWorkDir(), (std::vector<std::string>{"work1_GAU_OPT", "work2_QE_SCF", "work4_QE_NSCF",
                                                                "work3_LMP_MD"}));
    const TWorkDirNode* node = proj.GetWorkDirNode("work1_GAU_OPT");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_Solver, ERemoteSolver::SOLVER_G16);
    EXPECT_EQ(node->m_sJobOption, "-q long");
    ASSERT_EQ(node->m_JobSendFiles.size(), 2u);
    EXPECT_EQ(node->m_JobSendFiles[1], (RJobFileInfo{"basis.gbs", "", false}));
    ASSERT_EQ(node->m_JobRecvFiles.size(), 2u);
    EXPECT_TRUE(node->m_JobRecvFiles[0].m_bLogFile);
    EXPECT_EQ(proj.GetWorkDirNode("work4_QE_NSCF")->m_ParentNode, proj.GetWorkDirNode("work2_QE_SCF"));
    const RSpotJobSetting exec1 = proj.GetJobSetting("work1_GAU_OPT").value();
    EXPECT_EQ(exec1.m_Result, EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_REMOTE);
    EXPECT_EQ(exec1.m_nProc, 16);
    EXPECT_EQ(exec1.m_sRemoteDir, "/home/u/%ZV_PROJ%/");
    EXPECT_TRUE(proj.GetSpotJobSetting("Exec2")->m_bDoNotRun);
    EXPECT_EQ(proj.GetProfile("work1_GAU_OPT"), "cluster");
    EXPECT_TRUE(proj.HasRemoteDir());

    ASSERT_TRUE(proj.SaveFile());
    EXPECT_EQ(ReadText(folder.file), FullProjectText());
    EXPECT_EQ(proj.ToXML(), FullProjectText());
}

TEST(ProjFile, NewProjectWritesTheDefaults)
{
    ProjFolder folder;
    TProj proj;
    ASSERT_TRUE(proj.SaveFileAs(folder.file));
    EXPECT_EQ(ReadText(folder.file), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                     "<zvpj zvver=\"" ZELVANE_VERSION "\" structfile=\"temp.zvm\" workdir=\"\" "
                                     "desc=\"\" solver=\"\" cntworkdir=\"0\"/>\r\n");
    EXPECT_EQ(proj.GetFileProj(), folder.file);
}

// The header and a document element with the given attributes and content.
std::string Project(const std::string& attributes, const std::string& content = "")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<zvpj " + attributes + ">" + content + "</zvpj>\r\n";
}

TEST(ProjFile, AbsentOptionalValuesTakeTheirDefaults)
{
    ProjFolder folder;
    WriteText(folder.file, Project("zvver=\"10.0\" structfile=\"temp.zvm\"",
                                   "<job_setting name=\"Exec1\"><result>x</result><proc>many</proc>"
                                   "<do_not_run>yes</do_not_run><get_archive>TRUE</get_archive></job_setting>"));
    TProj proj;
    ASSERT_TRUE(proj.ReadFile(folder.file));
    EXPECT_EQ(proj.GetCntWorkDir(), 0);
    EXPECT_EQ(proj.GetDirWork(), "");
    const RSpotJobSetting setting = proj.GetSpotJobSetting("Exec1").value();
    EXPECT_EQ(setting.m_Result, EResultSpotJobSetting::RESULT_SPOT_JOB_SETTING_CANCEL);
    EXPECT_EQ(setting.m_nProc, 1);
    EXPECT_FALSE(setting.m_bDoNotRun);
    EXPECT_TRUE(setting.m_bGetArchive);
    EXPECT_EQ(setting.m_sPrefix, "work");
    EXPECT_EQ(setting.m_sSeqScript, "run_seqjob.bat");
    // Absent counter: the next folder is number 1.
    EXPECT_EQ(LastPathComponent(proj.GetWorkDirNew(ERemoteSolver::SOLVER_G16, "OPT", "work")), "work1_GAU_OPT");
}

TEST(ProjFile, WorkdirAbsentInsideAWorkingFolderIsThatFolder)
{
    ProjFolder folder;
    const std::string inner = folder.InProj("work1_GAU_OPT");
    std::filesystem::create_directories(inner);
    WriteText(inner + "/step.zvpj", Project("zvver=\"10.0\" structfile=\"temp.zvm\""));
    TProj proj;
    ASSERT_TRUE(proj.ReadFile(inner + "/step.zvpj"));
    EXPECT_EQ(proj.GetDirWork(), inner);
}

TEST(ProjFile, EmptyStructfileFallsBackToTempZvmOnlyWhenItExists)
{
    ProjFolder folder;
    WriteText(folder.file, Project("zvver=\"10.0\" structfile=\"\""));
    {
        ScopedRecording rec;
        TProj proj;
        EXPECT_FALSE(proj.ReadFile(folder.file));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].text, "ERROR: Project file selected may be broken. (No structfile)");
    }
    WriteText(folder.InProj("temp.zvm"), "<zvm/>");
    TProj proj;
    ASSERT_TRUE(proj.ReadFile(folder.file));
    EXPECT_EQ(proj.GetFileStructRel(), "temp.zvm");
}

// Each damaged file is refused with one message, and the project that was
// open before stays open as it was.
TEST(ProjFile, DamagedFileKeepsTheOpenProject)
{
    std::string deep;
    for (int i = 0; i <= TWorkDirNode::kMaxDepth; ++i) deep += "<workdir name=\"w" + std::to_string(i) + "_A_B\">";
    for (int i = 0; i <= TWorkDirNode::kMaxDepth; ++i) deep += "</workdir>";
    const std::string full = FullProjectText();
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"no zvver", Project("structfile=\"temp.zvm\" cntworkdir=\"2\"", "<workdir name=\"work1_GAU_OPT\"/>"),
         "The project file generated before V10 is no longer supported."},
        {"no structfile", Project("zvver=\"10.0\""), "ERROR: Attibute \"structfile\" was not found in zvpj file."},
        {"truncated", full.substr(0, full.size() / 2), ""},
        {"not XML", "PK\x03\x04 binary", ""},
        {"huge counter", Project("zvver=\"10.0\" structfile=\"temp.zvm\" cntworkdir=\"99999999999999999999\""), ""},
        {"negative counter", Project("zvver=\"10.0\" structfile=\"temp.zvm\" cntworkdir=\"-5\""), ""},
        {"deep nesting", Project("zvver=\"10.0\" structfile=\"temp.zvm\"", deep), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProjFolder folder;
        WriteText(folder.file, full);
        TProj proj;
        ASSERT_TRUE(proj.ReadFile(folder.file));
        const std::string damaged = folder.InProj("damaged.zvpj");
        WriteText(damaged, c.text);
        ScopedRecording rec;
        EXPECT_FALSE(proj.ReadFile(damaged));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].type, EMsgType::Error);
        if (!c.message.empty()) {
            EXPECT_EQ(rec.messages[0].text, c.message);
        }
        EXPECT_EQ(proj.GetFileProj(), folder.file);
        EXPECT_EQ(proj.ToXML(), full);
    }
}

TEST(ProjFile, StructureFilesKeepTheirTwoBlankIndent)
{
    TZVXMLDocument document;
    document.AddChild("zvm").AddChild("Frames").AddChild("Model");
    EXPECT_EQ(document.GetXML(), std::string(TZVXMLDocument::kDeclaration) +
                                     "\r\n<zvm>\r\n  <Frames>\r\n    <Model/>\r\n  </Frames>\r\n</zvm>\r\n");
    document.SetIndentUnit("\t");
    EXPECT_EQ(document.GetXML(), std::string(TZVXMLDocument::kDeclaration) +
                                     "\r\n<zvm>\r\n\t<Frames>\r\n\t\t<Model/>\r\n\t</Frames>\r\n</zvm>\r\n");
}

} // namespace
