#pragma once
#include <QList>
#include <QWidget>

#include <string>

class QAction;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TProj;

// The working folders of the open project, one row each, drawn as a tree of
// text lines with their status, output location, solver and description.
// A timer re-reads the project file every second and redraws only when it
// changed, keeping the selected folder selected. Double-click opens the
// folder's output structure, or its input structure while there is none.
class TFrameProjTree : public QWidget {
    Q_OBJECT
public:
    enum EColumn { ColFolder, ColStatus, ColOutput, ColSolver, ColDesc, ColCount };

    TFrameProjTree(TProj& proj, QWidget* parent);

    // Draws the project anew (after it was opened, created or changed here).
    void Rebuild();
    // One tick: reloads the project file and redraws when it changed.
    void ReloadC();
    // The selected working folder's name; empty when none.
    QString SelectedWorkDir() const;

    QTreeWidget* Tree() const { return m_tree; }
    QLabel* Header() const { return m_header; }
    QTimer* ReloadTimer() const { return m_timer; }
    QAction* OpenInputAction() const { return m_openInput; }
    QAction* OpenOutputAction() const { return m_openOutput; }
    QAction* OpenResultAction() const { return m_openResult; }
    QAction* StopAction() const { return m_stop; }
    QAction* ShowFilesAction() const { return m_showFiles; }
    QAction* DeleteAction() const { return m_delete; }
    // Opens the workflow setting file the selected folder was made by.
    QAction* ShowWorkflowAction() const { return m_showWorkflow; }
    // The remote job of the selected folder: its controller, all its
    // output files, its remote folder deleted.
    QAction* ControllerAction() const { return m_controller; }
    QAction* ReceiveAllAction() const { return m_receiveAll; }
    QAction* DeleteRemoteAction() const { return m_deleteRemote; }
    // Submission command, submission output, standard output and error of the selected folder.
    const QList<QAction*>& JobFileActions() const { return m_jobFiles; }

signals:
    void OpenStructureRequested(const QString& path);
    // The selected folder's job ended: read its results into the window.
    void OpenResultRequested(const QString& workDir);
    void DeleteRequested(const QString& workDir);
    void ControllerRequested(const QString& workDir);
    void ReceiveAllRequested(const QString& workDir);
    void DeleteRemoteRequested(const QString& workDir);

private:
    QTreeWidgetItem* NewRow(const QString& treeText, const std::string& workDir) const;
    void RefreshHeader();
    void SelectionChanged();
    // The selected folder's output structure, or its input structure.
    void OpenStructureC(bool bOutput);
    void ShowFilesC();
    // One of the job's own files in the selected folder, in the text viewer.
    void ShowJobFileC(const std::string& name);
    // Asks, then has the job manager end the selected job's process group.
    void StopJobC();

    TProj& m_proj;
    QLabel* m_header;
    QTreeWidget* m_tree;
    QTimer* m_timer;
    QAction* m_openInput;
    QAction* m_openOutput;
    QAction* m_openResult;
    QAction* m_stop;
    QAction* m_showFiles;
    QAction* m_delete;
    QAction* m_showWorkflow;
    QAction* m_controller;
    QAction* m_receiveAll;
    QAction* m_deleteRemote;
    QList<QAction*> m_jobFiles;
};
