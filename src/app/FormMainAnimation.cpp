// The animation panel of the main window.
#include "app/FormMain.h"
#include "app/FrameAnimationPanel.h"
#include "view/ThreeView3D.h"

#include <QDockWidget>
#include <QTableWidget>

void TFormMain::CreateAnimationPane()
{
    m_animPanel = new TFrameAnimationPanel(m_anim, m_model, [this](bool zoom) { FrameShown(zoom); }, this);
    m_animDock = new QDockWidget(tr("Animation"), this);
    m_animDock->setObjectName("AnimationDock");
    m_animDock->setWidget(m_animPanel);
    addDockWidget(Qt::BottomDockWidgetArea, m_animDock);
    m_animDock->hide();
}

void TFormMain::FrameShown(bool zoom)
{
    // Only positions change between frames of one structure: the view
    // rebuilds from them, the atom list waits until playing stops.
    m_view->ModelChanged();
    if (!m_animPanel->IsPlaying()) RefreshCoordinateList();
    RefreshTitle();
    if (zoom) m_view->FitToWindow();
}

void TFormMain::SequenceReplaced()
{
    m_animDock->setVisible(m_anim.GetNframe() > 0);
    m_animPanel->SequenceChanged();
}
