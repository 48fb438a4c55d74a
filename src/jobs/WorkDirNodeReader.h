#pragma once
#include "fileio/ZvXml.h"
#include "jobs/WorkDirNode.h"

#include <string>
#include <vector>

// Reads "job" and "workdir" elements straight into working-folder nodes
// while the project text is parsed: a project of many folders never exists
// twice, as XML nodes and as the tree. Divert to it the elements inside the
// node's own element; unknown ones are ignored.
class TWorkDirNodeReader : public IZVXMLSubtree {
public:
    explicit TWorkDirNodeReader(TWorkDirNode& node) : m_node(node) {}

    void Start(int depth, std::string_view name, RAttributes attributes) override;
    void Text(int depth, std::string_view text) override;

    // False once "workdir" elements nested deeper than TWorkDirNode::kMaxDepth;
    // what lies below that depth was not read.
    bool IsWithinDepth() const { return !m_bTooDeep; }

private:
    enum class EKind { Ignored, WorkDir, Job, FileInfo, Text };
    // What an open element fills.
    struct ROpen {
        EKind kind = EKind::Ignored;
        TWorkDirNode* node = nullptr; // the folder of a "workdir" or "job"
        int level = 0;                // node's depth in the tree
        RJobFileInfo* info = nullptr; // inside "send_file" or "recv_file"
        std::string* text = nullptr;  // the field a text element sets
    };

    ROpen OpenInWorkDir(const ROpen& parent, std::string_view name, RAttributes attributes);
    static ROpen OpenInJob(const ROpen& parent, std::string_view name, RAttributes attributes);
    static ROpen OpenInFileInfo(const ROpen& parent, std::string_view name);

    TWorkDirNode& m_node;
    std::vector<ROpen> m_open; // by depth below m_node's element
    bool m_bTooDeep = false;
};
