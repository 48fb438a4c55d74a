// Drawing, picking and mouse handling of the 3D view on a real OpenGL context.
#include "TestMolecule.h"
#include "model/AtomParam.h"
#include "view/DrawStyle.h"
#include "view/ThreeView3D.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

QColor ToQColor(const RRGB& c) { return QColor(c.r, c.g, c.b); }

QString ShotPath(const QString& name) { return QString(VIEW_SHOT_DIR) + "/" + name + ".png"; }

// A view of the flat molecule, looking down z, flat colours unless told otherwise.
struct RViewFixture {
    TMainModel model = FlatMolecule();
    std::vector<int> picked;
    std::vector<std::vector<int>> rectangles;
    std::unique_ptr<TThreeView3D> view; // goes first, before what it reports into

    explicit RViewFixture(bool bFlat = true)
    {
        view = std::make_unique<TThreeView3D>();
        view->ViewParam().m_bDrawGradient = !bFlat;
        view->resize(480, 360);
        view->SetModel(&model);
        QObject::connect(view.get(), &TThreeView3D::AtomPicked, [this](int i) { picked.push_back(i); });
        QObject::connect(view.get(), &TThreeView3D::RectangleSelected,
                         [this](std::vector<int> atoms) { rectangles.push_back(atoms); });
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) qFatal("the view was never shown");
    }

    TMainView3D* Main() const { return view->MainView(); }
    QPoint PixelOf(const RVector3& v, TView3D* pane = nullptr) const
    {
        const RVector3 p = (pane ? pane : Main())->Projection().WorldToPixel(v);
        return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
    }
    QPoint PixelOfAtom(int i) const { return PixelOf(model.m_Atoms[i].GetPosition()); }
    QImage Grab() const { return Main()->GrabImage(); }
};

// The colour occurs at the pixel or one of its neighbours (lines are one pixel wide).
bool ColorNear(const QImage& image, const QPoint& p, const QColor& color)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(p + QPoint(dx, dy)) == color) return true;
    return false;
}

int CountColor(const QImage& image, const QColor& color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == color;
    return n;
}

} // namespace

class View3DTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx"); }

    void drawsEachRepresentation_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("perspective");
        QTest::newRow("ball-and-stick") << int(DRAW_BS) << false;
        QTest::newRow("slim") << int(DRAW_SLIM) << false;
        QTest::newRow("wire") << int(DRAW_WIRE) << false;
        QTest::newRow("ball-and-stick-perspective") << int(DRAW_BS) << true;
        QTest::newRow("slim-perspective") << int(DRAW_SLIM) << true;
    }

    void drawsEachRepresentation()
    {
        QFETCH(int, method);
        QFETCH(bool, perspective);
        const auto drawMethod = static_cast<EDrawMethod>(method);
        RViewFixture lit(false);
        lit.view->ViewParam().m_bPerspect = perspective;
        lit.view->SetRepresentation(drawMethod);
        QVERIFY(lit.Grab().save(ShotPath(QString("view-") + QTest::currentDataTag())));

        RViewFixture f;
        f.view->ViewParam().m_bPerspect = perspective;
        f.view->SetRepresentation(drawMethod);
        const QImage image = f.Grab();
        QVERIFY(image.save(ShotPath(QString("view-flat-") + QTest::currentDataTag())));
        const TMainViewParam& param = f.view->ViewParam();
        const QColor back = ToQColor(param.m_rgbBack);
        QCOMPARE(image.pixelColor(image.width() - 2, 1), back);
        QCOMPARE(image.pixelColor(f.PixelOf({1.25, 1.25, 0})), back);

        for (int i = 0; i < f.model.GetAtomCount(); ++i) {
            const RAtom& atom = f.model.m_Atoms[i];
            const QColor color = ToQColor(atom.GetRGB());
            if (drawMethod == DRAW_WIRE) {
                // Each half of the bond to the carbon in its own atom's colour.
                const RVector3 carbon = f.model.m_Atoms[0].GetPosition();
                const RVector3 towardCarbon = atom.GetPosition() + (carbon - atom.GetPosition()) * 0.25;
                if (i > 0) QVERIFY2(ColorNear(image, f.PixelOf(towardCarbon), color), atom.GetElement().c_str());
                // No ball beside the atom.
                const RVector3 beside = atom.GetPosition() + RVector3{0, 0.09, 0} * (i == 2 ? -1 : 1);
                QCOMPARE(image.pixelColor(f.PixelOf(beside)), back);
                continue;
            }
            QCOMPARE(image.pixelColor(f.PixelOfAtom(i)), color);
            // Just inside and just outside the ball's edge, away from the bonds
            // (the carbon has bonds all round).
            const RVector3 away[] = {{}, {0, 1, 0}, {-0.6, 0.8, 0}, {-0.6, -0.8, 0}};
            if (i == 0) continue;
            const double r = BallRadius(atom, drawMethod, param);
            QCOMPARE(image.pixelColor(f.PixelOf(atom.GetPosition() + away[i] * (r * 0.8))), color);
            QCOMPARE(image.pixelColor(f.PixelOf(atom.GetPosition() + away[i] * (r * 1.1 + 0.02))), back);
        }
    }

    // Small balls go to the card as point sprites, which the card drops when
    // their centre leaves the window; large ones as quads.
    void ballsCutByTheEdgeAndCloseUpsAreDrawnWhole()
    {
        RViewFixture f;
        const RAtom& oxygen = f.model.m_Atoms[1];
        const QColor red = ToQColor(oxygen.GetRGB()), back = ToQColor(f.view->ViewParam().m_rgbBack);
        const double r = BallRadius(oxygen, DRAW_BS, f.view->ViewParam());
        const double pixelsPerAngstrom = 1.0 / f.Main()->Projection().AngstromPerPixel();

        // The oxygen's centre a third of its radius beyond the right edge.
        const QPoint at = f.PixelOfAtom(1);
        f.Main()->ShiftCamera(f.Main()->width() + r * pixelsPerAngstrom / 3 - at.x(), 0);
        QVERIFY(f.PixelOfAtom(1).x() >= f.Main()->width());
        QCOMPARE(f.Grab().pixelColor(f.Main()->width() - 1, at.y()), red);

        // Close up on the oxygen, its ball far wider than any sprite.
        TCamera camera = f.Main()->Camera();
        camera.MoveTo(oxygen.GetPosition());
        f.Main()->SetCamera(camera);
        f.Main()->Zoom(14);
        QVERIFY(2 * r / f.Main()->Projection().AngstromPerPixel() > 256);
        const QImage image = f.Grab();
        QVERIFY(image.save(ShotPath("view-close-up")));
        QCOMPARE(image.pixelColor(f.PixelOfAtom(1)), red);
        QCOMPARE(image.pixelColor(f.PixelOf(oxygen.GetPosition() + RVector3{0, 0.95 * r, 0})), red);
        QCOMPARE(image.pixelColor(f.PixelOf(oxygen.GetPosition() + RVector3{0, 1.05 * r, 0})), back);
    }

    // Frames leave out balls that nearer ones hide; one that peeks out must still show.
    void hiddenBallsStayHiddenAndPeekingOnesShow()
    {
        RViewFixture f;
        const RAtom oxygen = f.model.m_Atoms[1], nitrogen = f.model.m_Atoms[2]; // copies: atoms are added
        const RVector3 upLeft = RVector3{-1, 1, 0}.GetNormalized();
        // A fluorine right behind the slightly larger oxygen, a chlorine behind the nitrogen but larger and off to the side.
        f.model.m_Atoms.Add(RAtom::Create(9, oxygen.GetPosition() + RVector3{0, 0, -2}));
        f.model.m_Atoms.Add(RAtom::Create(17, nitrogen.GetPosition() + upLeft * 0.2 + RVector3{0, 0, -2}));
        f.view->ModelChanged();
        f.view->FitToWindow();
        const TMainViewParam& param = f.view->ViewParam();
        const QImage image = f.Grab();
        QVERIFY(image.save(ShotPath("view-hidden-and-peeking")));
        QCOMPARE(CountColor(image, ToQColor(f.model.m_Atoms[4].GetRGB())), 0);
        QCOMPARE(image.pixelColor(f.PixelOfAtom(1)), ToQColor(oxygen.GetRGB()));
        QCOMPARE(image.pixelColor(f.PixelOfAtom(2)), ToQColor(nitrogen.GetRGB()));
        const double rN = BallRadius(nitrogen, DRAW_BS, param), rCl = BallRadius(f.model.m_Atoms[5], DRAW_BS, param);
        const RVector3 peeking = nitrogen.GetPosition() + upLeft * ((rN + 0.2 + rCl) / 2);
        QCOMPARE(image.pixelColor(f.PixelOf(peeking)), ToQColor(f.model.m_Atoms[5].GetRGB()));
    }

    // In a dense cloud most balls are left out of the frame; every pixel must
    // still show the ball a ray through its centre meets first. Pixels where
    // that is a near tie, or the ray grazes a ball, could go either way.
    void aDenseCloudLooksAsIfEveryBallWereDrawn_data()
    {
        QTest::addColumn<bool>("perspective");
        QTest::newRow("orthographic") << false;
        QTest::newRow("perspective") << true;
    }

    void aDenseCloudLooksAsIfEveryBallWereDrawn()
    {
        QFETCH(bool, perspective);
        RViewFixture f;
        f.view->ViewParam().m_bPerspect = perspective;
        f.view->ViewParam().m_bFog = false;
        f.view->ViewParam().m_bDrawAxis = false;
        f.model = TMainModel();
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(-8.0, 8.0);
        const int elements[] = {6, 7, 8, 16};
        for (int i = 0; i < 4000; ++i) f.model.m_Atoms.Add(RAtom::Create(elements[i % 4], {u(rng), u(rng), u(rng)}));
        f.view->SetModel(&f.model);
        f.view->FitToWindow();
        const QImage image = f.Grab();
        QVERIFY(image.save(ShotPath(QString("view-dense-cloud-") + QTest::currentDataTag())));

        const TViewProjection projection = f.Main()->Projection();
        const double grazing = 0.01 * projection.AngstromPerPixel(), tie = 1e-4;
        const QColor back = ToQColor(f.view->ViewParam().m_rgbBack);
        int compared = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const RRay ray = projection.PixelRay(x + 0.5, y + 0.5);
                double first = std::numeric_limits<double>::infinity(), second = first;
                int nearest = -1;
                bool unsure = false;
                for (int i = 0; i < f.model.GetAtomCount(); ++i) {
                    const RAtom& atom = f.model.m_Atoms[i];
                    const double r = BallRadius(atom, DRAW_BS, f.view->ViewParam());
                    const RVector3 oc = ray.origin - atom.GetPosition();
                    const double b = oc * ray.direction, miss = std::sqrt(std::max(oc.Norm2() - b * b, 0.0));
                    unsure = unsure || std::fabs(miss - r) < grazing;
                    if (miss >= r) continue;
                    const double t = -b - std::sqrt(r * r - miss * miss);
                    if (t < first) {
                        second = first;
                        first = t;
                        nearest = i;
                    } else second = std::min(second, t);
                }
                if (unsure || second - first < tie) continue;
                ++compared;
                const QColor expected = nearest < 0 ? back : ToQColor(f.model.m_Atoms[nearest].GetRGB());
                if (image.pixelColor(x, y) != expected)
                    QFAIL(qPrintable(QString("pixel %1,%2 shows %3 rather than atom %4")
                                         .arg(x).arg(y).arg(image.pixelColor(x, y).name()).arg(nearest)));
            }
        QVERIFY(compared > image.width() * image.height() * 9 / 10);
    }

    // Software renderers leave opaque balls, sticks and lines to the
    // processor, which makes the same picture as the card: lit, with
    // highlights and fog, with the parallel sticks of double bonds.
    void theProcessorDrawsWhatTheCardDraws_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("perspective");
        QTest::newRow("orthographic") << int(DRAW_BS) << false;
        QTest::newRow("perspective") << int(DRAW_BS) << true;
        QTest::newRow("wire") << int(DRAW_WIRE) << false;
        QTest::newRow("wire-perspective") << int(DRAW_WIRE) << true;
    }

    void theProcessorDrawsWhatTheCardDraws()
    {
        QFETCH(int, method);
        QFETCH(bool, perspective);
        TMainModel cloud;
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-6.0, 6.0), angle(0.0, 6.283185307179586);
        const TMainModel molecule = FlatMolecule();
        for (int copy = 0; copy < 60; ++copy) {
            const RVector3 at{u(rng), u(rng), u(rng)}, axis = RVector3{u(rng), u(rng), u(rng)}.GetNormalized();
            const double turn = angle(rng);
            const int first = cloud.GetAtomCount();
            for (int i = 0; i < molecule.GetAtomCount(); ++i) {
                RVector3 p = molecule.m_Atoms[i].GetPosition();
                p.Rotate(axis, turn);
                cloud.m_Atoms.Add(RAtom::Create(molecule.m_Atoms[i].GetNumber(), p + at));
            }
            for (int b = 0; b < molecule.GetBondCount(); ++b) {
                const RBond& bond = molecule.m_Bonds[b];
                cloud.m_Bonds.Add(RBond::Create(first + bond.m_iAtom1, first + bond.m_iAtom2, bond.m_type));
            }
        }
        auto draw = [&](const char* onCard) {
            const QByteArray before = qgetenv("ZELVANE_DRAW_ON_CARD");
            qputenv("ZELVANE_DRAW_ON_CARD", onCard);
            RViewFixture f(false);
            if (before.isNull()) qunsetenv("ZELVANE_DRAW_ON_CARD");
            else qputenv("ZELVANE_DRAW_ON_CARD", before);
            f.view->ViewParam().m_bPerspect = perspective;
            f.view->ViewParam().m_bSpecular = true;
            f.model = cloud;
            f.view->SetModel(&f.model);
            f.view->SetRepresentation(static_cast<EDrawMethod>(method));
            f.view->FitToWindow();
            return f.Grab();
        };
        const QImage processor = draw("0"), card = draw("1");
        QVERIFY(processor.save(ShotPath(QString("view-lit-cloud-") + QTest::currentDataTag())));
        QCOMPARE(processor.size(), card.size());
        // Rays that graze an edge, and line ends on a pixel's diamond, may go either way.
        int differing = 0;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); ++x) {
                const QColor a = processor.pixelColor(x, y), b = card.pixelColor(x, y);
                const int worst = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                            std::abs(a.blue() - b.blue())});
                differing += worst > 3;
            }
        QVERIFY2(differing < card.width() * card.height() / 1000, qPrintable(QString::number(differing)));
    }

    void picksTheAtomUnderAClick()
    {
        RViewFixture f;
        for (int i = 0; i < f.model.GetAtomCount(); ++i)
            QTest::mouseClick(f.Main(), Qt::LeftButton, {}, f.PixelOfAtom(i));
        QCOMPARE(f.picked, (std::vector<int>{0, 1, 2, 3}));
        // The background picks nothing and leaves the marks alone.
        QTest::mouseClick(f.Main(), Qt::LeftButton, {}, f.PixelOf({1.25, 1.25, 0}));
        QTest::mouseClick(f.Main(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(f.picked.size(), size_t{4});
        QCOMPARE(f.model.m_iSelectedAtom, (std::array<int32_t, 4>{-1, -1, -1, -1}));
    }

    void dragRotatesAndPickingFollows()
    {
        RViewFixture f;
        const TCamera before = f.Main()->Camera();
        const QPoint start(240, 180);
        QTest::mousePress(f.Main(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 6; ++step) QTest::mouseMove(f.Main(), start + QPoint(10 * step, 3 * step));
        QTest::mouseRelease(f.Main(), Qt::LeftButton, {}, start + QPoint(60, 18));
        QVERIFY(f.picked.empty()); // a drag is not a click
        const TCamera after = f.Main()->Camera();
        QVERIFY(!(after.m_vEy - after.m_vAt).IsSimilarTo(before.m_vEy - before.m_vAt, 1e-3));
        QVERIFY((after.m_vAt - before.m_vAt).Norm() < 1e-9);

        // What is drawn where each atom now projects is that atom, and a click there picks it.
        const QImage image = f.Grab();
        QVERIFY(image.save(ShotPath("view-rotated")));
        for (int i = 0; i < f.model.GetAtomCount(); ++i) {
            QCOMPARE(image.pixelColor(f.PixelOfAtom(i)), ToQColor(f.model.m_Atoms[i].GetRGB()));
            QTest::mouseClick(f.Main(), Qt::LeftButton, {}, f.PixelOfAtom(i));
        }
        QCOMPARE(f.picked, (std::vector<int>{0, 1, 2, 3}));
    }

    void ctrlDragSelectsARectangle()
    {
        RViewFixture f;
        const QPoint from = f.PixelOf({-0.3, 0.4, 0}), to = f.PixelOf({1.6, -0.4, 0});
        QTest::mousePress(f.Main(), Qt::LeftButton, Qt::ControlModifier, from);
        QTest::mouseMove(f.Main(), (from + to) / 2);
        QVERIFY(f.view->ViewParam().m_bDrawRectangle);
        QTest::mouseMove(f.Main(), to);
        QTest::mouseRelease(f.Main(), Qt::LeftButton, Qt::ControlModifier, to);
        QCOMPARE(f.rectangles, (std::vector<std::vector<int>>{{0, 1}}));
        QVERIFY(!f.view->ViewParam().m_bDrawRectangle);
        QVERIFY(f.picked.empty());
    }

    void wheelZoomsAndDrawsWiresWhileZoomingLargeStructures()
    {
        RViewFixture f;
        TMainViewParam& param = f.view->ViewParam();
        param.m_iMinNumAtomWireModelZoom = 3; // four atoms count as large here
        param.m_iTimeWireModelZoom = 100;
        const double zoom = param.m_dFactorZoom;
        const QPoint centre(240, 180);
        QWheelEvent wheel(centre, f.Main()->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.Main(), &wheel);
        QVERIFY(std::fabs(param.m_dFactorZoom / zoom - 1.1) < 1e-9);

        // Inside the oxygen's ball, off its bond.
        const RVector3 inBall = f.model.m_Atoms[1].GetPosition() + RVector3{0, 0.2, 0};
        const QColor red = ToQColor(f.model.m_Atoms[1].GetRGB());
        QVERIFY(param.m_bForceWire);
        QCOMPARE(f.Grab().pixelColor(f.PixelOf(inBall)), ToQColor(param.m_rgbBack));
        QTRY_VERIFY(!param.m_bForceWire);
        QCOMPARE(f.Grab().pixelColor(f.PixelOf(inBall)), red);
    }

    void threeViewsShowTheStructureFromThreeSides()
    {
        RViewFixture f;
        f.view->SetThreeViews(true);
        QVERIFY(f.view->IsThreeViews());
        QTest::qWait(50);
        RVector3 right, up, back;
        QVERIFY(f.Main()->Camera().GetBasisVectorsInView(right, up, back));
        const QColor red = ToQColor(f.model.m_Atoms[1].GetRGB());
        for (int pane = 1; pane <= 2; ++pane) {
            TView3D* view = f.view->Pane(pane);
            QVERIFY(view->isVisible());
            RVector3 x, y, z;
            QVERIFY(view->Camera().GetBasisVectorsInView(x, y, z));
            QVERIFY(z.IsSimilarTo(pane == 1 ? right : up, 1e-9));
            const QImage image = view->GrabImage();
            QVERIFY(CountColor(image, red) > 0);
            // A click on the oxygen in a side pane picks it too.
            QTest::mouseClick(view, Qt::LeftButton, {}, f.PixelOf(f.model.m_Atoms[1].GetPosition() + z * 0.3, view));
        }
        QCOMPARE(f.picked, (std::vector<int>{1, 1}));
        const QImage all = f.view->GrabImage();
        QVERIFY(all.save(ShotPath("view-three-panes")));
        QCOMPARE(all.size(), f.view->size() * f.view->devicePixelRatio());
        // Turning the main pane turns the others with it.
        const TCamera side = f.view->Pane(1)->Camera();
        f.Main()->RotateCamera(40, 0);
        QVERIFY(!(f.view->Pane(1)->Camera().m_vEy - side.m_vEy).IsSimilarTo({}, 1e-6));
        f.view->SetThreeViews(false);
        QVERIFY(!f.view->Pane(1)->isVisible());
    }

    void marksAndAnnotationsAreDrawn()
    {
        RViewFixture f;
        TMainViewParam& param = f.view->ViewParam();
        const QColor text = ToQColor(param.m_rgbText);
        QCOMPARE(CountColor(f.Grab(), text), 0);

        param.m_bDrawMark = true;
        f.model.SetSelectedAtom(1);
        f.view->MarksChanged();
        param.m_eAnnotation = ANNOTATION_ELEMENT;
        f.view->ViewParamChanged();
        const QImage image = f.Grab();
        QVERIFY(image.save(ShotPath("view-marks-labels")));
        // The mark's shell tints the background just outside the oxygen's ball.
        const double r = BallRadius(f.model.m_Atoms[1], DRAW_BS, param);
        const QColor shell = image.pixelColor(f.PixelOf(f.model.m_Atoms[1].GetPosition() + RVector3{0, -(r + 0.1), 0}));
        QVERIFY2(shell.blue() < 200 && shell.red() > 210, qPrintable(shell.name()));
        QVERIFY(CountColor(image, text) > 20);
    }

    void constrainedAtomsAndStaleOverrides()
    {
        RViewFixture f;
        const TMainViewParam& param = f.view->ViewParam();
        const QColor text = ToQColor(param.m_rgbText);
        // The oxygen fixed in all directions gets a filled square on its centre.
        f.model.m_Atoms[1].m_lopt1 = f.model.m_Atoms[1].m_lopt2 = f.model.m_Atoms[1].m_lopt3 = "0";
        f.view->ModelChanged();
        QCOMPARE(f.Grab().pixelColor(f.PixelOfAtom(1)), text);

        // Overrides for a structure that has since lost an atom are dropped, with a word.
        f.view->ViewParam().m_AtomDrawParams = TGroup<RAtomDrawParam>(4, RAtomDrawParam{DRAW_WIRE, true, false});
        f.model.DeleteAtom(3);
        f.view->ModelChanged();
        QVERIFY(param.m_AtomDrawParams.Empty());
        QCOMPARE(param.m_message, std::string("Reset transparencies on each atoms"));
        QCOMPARE(f.Grab().pixelColor(f.PixelOfAtom(0)), ToQColor(f.model.m_Atoms[0].GetRGB()));
    }

    void savesAndCopiesTheImage()
    {
        RViewFixture f(false);
        const QString path = ShotPath("view-saved");
        QVERIFY(f.view->SaveImage(path));
        const QImage saved(path);
        QCOMPARE(saved.size(), f.Main()->size() * f.Main()->devicePixelRatio());
        QVERIFY(!f.view->SaveImage("/nonexistent-folder/x.png"));
        f.view->CopyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->image().size(), saved.size());
    }
};

QTEST_MAIN(View3DTest)
#include "View3DTest.moc"
