// The Crystal menu of the main window.
#include "app/FormCrystalBuilder.h"
#include "app/FormMDCellBuilder.h"
#include "app/FormMain.h"
#include "app/FormPartialOccupancy.h"
#include "app/FormSlabBuilder.h"
#include "app/FormSupercell.h"
#include "model/EditCrystal.h"
#include "view/ThreeView3D.h"

#include <QAction>
#include <QMenuBar>

void TFormMain::CreateCrystalMenu()
{
    QMenu* crystal = menuBar()->addMenu(tr("&Crystal"));
    QAction* builder = crystal->addAction(tr("Crystal &Builder..."), this, [this] {
        auto* form = new TFormCrystalBuilder(this);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    });
    builder->setObjectName("CrystalBuilderC");
    crystal->addAction(tr("Super&cell..."), this, [this] {
        auto* form = new TFormSupercell(this, [this] { m_view->FitToWindow(); });
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    })->setObjectName("SupercellC");
    crystal->addAction(tr("S&lab Builder..."), this, [this] {
        auto* form = new TFormSlabBuilder(this, [this] { m_view->FitToWindow(); });
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    })->setObjectName("SlabBuilderC");
    crystal->addAction(tr("P&artial Occupancy Structures..."), this, [this] {
        auto* form = new TFormPartialOccupancy(this);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    })->setObjectName("PartialOccupancyC");
    crystal->addAction(tr("Sol&vate/Build Cell..."), this, [this] {
        auto* form = new TFormMDCellBuilder(this, [this] { m_view->FitToWindow(); });
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    })->setObjectName("MDCellBuilderC");
    crystal->addAction(tr("&Space Group"), this, [] { TEditCrystal::SpaceGroupC(); })->setObjectName("SpaceGroupC");
    crystal->addAction(tr("Make &Primitive Cell"), this, [] { TEditCrystal::MakePrimitiveC(); })
        ->setObjectName("MakePrimitiveC");
    crystal->addAction(tr("Make &Conventional Cell (Standardised)"), this, [] { TEditCrystal::MakeConventionalC(); })
        ->setObjectName("MakeConventionalC");
}
