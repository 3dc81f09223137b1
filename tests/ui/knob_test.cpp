// The effect dialog's knob, driven through its window as the user would: dragging, clicks
// beside the dial, the typed value, what it tells the dialog, and what it paints.
#include "ui/knob.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>
#include <numbers>

#include "effects/knob_value.h"

namespace orvando::test {
namespace {

constexpr double kPi = std::numbers::pi;

// A knob in a dialog with room around it (a drag may leave the knob), a default button
// (Enter must not reach it) and a field the focus can go to.
struct KnobTest : ::testing::Test {
    KnobValue value;
    QDialog dialog;
    Knob* knob = new Knob(value, &dialog);
    QLineEdit* other = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QSignalSpy changed{knob, &Knob::Changed};

    KnobTest() {
        dialog.resize(240, 200);
        knob->move(95, 40);
        other->setGeometry(10, 170, 100, 22);
        ok->setGeometry(150, 170, 60, 22);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Points are in the knob's own coordinates; the events go through the window.
    QPoint InWindow(QPoint point) const { return knob->mapTo(&dialog, point); }
    void Press(Qt::MouseButton button, QPoint point) {
        QTest::mousePress(dialog.windowHandle(), button, {}, InWindow(point));
    }
    void Move(QPoint point) { QTest::mouseMove(dialog.windowHandle(), InWindow(point)); }
    void Release(Qt::MouseButton button, QPoint point) {
        QTest::mouseRelease(dialog.windowHandle(), button, {}, InWindow(point));
    }
    void Click(Qt::MouseButton button, QPoint point) {
        Press(button, point);
        Release(button, point);
    }
    void DoubleClick(QPoint point) {
        QTest::mouseDClick(dialog.windowHandle(), Qt::LeftButton, {}, InWindow(point));
    }

    void OpenEntry() {
        DoubleClick({25, 60});
        ASSERT_NE(knob->Entry(), nullptr);
    }
    // Typed where the keyboard focus is, as the user types.
    void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    void Key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    QImage Picture() const { return knob->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

bool IsIndicator(QRgb pixel) {
    return (pixel & 0xffffff) == (Knob::kIndicatorColor & 0xffffff);
}

// The value text's colour, or a blend of it with the background at a glyph's edge.
bool IsBlueInk(QRgb pixel) {
    return qBlue(pixel) - std::max(qRed(pixel), qGreen(pixel)) > 60;
}

TEST_F(KnobTest, DragFollowsThePointerOutsideTheKnobAndStopsAtTheEnds) {
    value.SetAngle(-1.0);
    Press(Qt::LeftButton, {40, 25});  // right of the centre
    EXPECT_NEAR(value.Angle(), kPi / 2, 0.05);

    Move({60, 130});  // far below and to the right, outside the knob
    EXPECT_DOUBLE_EQ(value.Angle(), KnobValue::kMaxAngle);
    Move({-80, 25});  // far to the left
    EXPECT_NEAR(value.Angle(), -kPi / 2, 0.01);
    Move({-10, 130});
    EXPECT_DOUBLE_EQ(value.Angle(), KnobValue::kMinAngle);
    EXPECT_EQ(changed.count(), 4);

    // Released off the dial: the drag ends where it was.
    Release(Qt::LeftButton, {-10, 130});
    EXPECT_DOUBLE_EQ(value.Angle(), KnobValue::kMinAngle);
    Move({40, 25});
    EXPECT_DOUBLE_EQ(value.Angle(), KnobValue::kMinAngle);
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(KnobTest, ReleaseOnTheDialTakesItsPoint) {
    Press(Qt::LeftButton, {40, 25});
    Move({100, 100});
    // Straight to the knob: through the window, Qt would move the pointer there first.
    QTest::mouseRelease(knob, Qt::LeftButton, {}, {10, 25});  // left of the centre
    EXPECT_NEAR(value.Angle(), -kPi / 2, 0.05);
    EXPECT_EQ(changed.count(), 3);
}

struct BesideCase {
    QPoint point;
    Qt::MouseButton button;
    double turn;
};

TEST_F(KnobTest, ClicksBesideTheDialTurnByAStepButNotBelowIt) {
    const BesideCase cases[] = {
        {{1, 1}, Qt::LeftButton, -0.025},    // top left corner
        {{1, 1}, Qt::RightButton, +0.025},   //
        {{48, 40}, Qt::LeftButton, -0.025},  // right of the dial, low
        {{2, 46}, Qt::RightButton, +0.025},  // the last row above the text
        {{2, 47}, Qt::LeftButton, 0.0},      // the text area
        {{25, 60}, Qt::LeftButton, 0.0},    {{25, 60}, Qt::RightButton, 0.0},
        {{48, 72}, Qt::RightButton, 0.0},
    };
    for (const BesideCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.point.x() << "," << c.point.y() << " button " << int(c.button));
        value.SetAngle(1.0);
        changed.clear();
        Click(c.button, c.point);
        EXPECT_DOUBLE_EQ(value.Angle(), 1.0 + c.turn);
        EXPECT_EQ(changed.count(), c.turn == 0.0 ? 0 : 1);
        EXPECT_EQ(knob->Entry(), nullptr);
    }
}

TEST_F(KnobTest, QuickClicksBesideTheDialEachTurn) {
    // The second click of a double click arrives as a double click only.
    value.SetAngle(1.0);
    DoubleClick({1, 1});
    EXPECT_DOUBLE_EQ(value.Angle(), 0.95);
    EXPECT_EQ(knob->Entry(), nullptr);
}

TEST_F(KnobTest, ALeftPressTakesTheKeyboardFocus) {
    other->setFocus();
    Click(Qt::LeftButton, {48, 72});
    EXPECT_EQ(QApplication::focusWidget(), knob);
}

TEST_F(KnobTest, RightClickOnTheDialCentresTheKnob) {
    value.SetAngle(-1.7);
    Click(Qt::RightButton, {35, 35});
    EXPECT_DOUBLE_EQ(value.Angle(), 0.0);
    EXPECT_DOUBLE_EQ(value.Value(), 50.0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(KnobTest, PowerOfTwoKnobCentredDeliversTwoToTheOneAndAHalf) {
    value.SetType(11);
    value.SetAngle(2.0);
    Click(Qt::RightButton, {25, 25});
    EXPECT_DOUBLE_EQ(value.Value(), std::pow(2.0, 1.5));
    EXPECT_EQ(value.DisplayText(), "2.83");
}

TEST_F(KnobTest, RightClickOnTheDialCommitsAnOpenEntryFirst) {
    OpenEntry();
    Type("10");
    Click(Qt::RightButton, {35, 35});
    EXPECT_EQ(knob->Entry(), nullptr);
    EXPECT_DOUBLE_EQ(value.Angle(), 0.0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(KnobTest, DoubleClickInTheTextAreaOpensAnEmptyEntry) {
    value.SetAngle(0.7);
    DoubleClick({25, 49});  // just above the text area: nothing
    EXPECT_EQ(knob->Entry(), nullptr);

    DoubleClick({25, 50});
    QLineEdit* entry = knob->Entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->text(), "");
    EXPECT_TRUE(entry->alignment() & Qt::AlignRight);
    EXPECT_EQ(entry->maxLength(), 9);
    EXPECT_EQ(entry->geometry(), QRect(QPoint(2, 53), QPoint(47, 69)));
    EXPECT_EQ(QApplication::focusWidget(), entry);
    EXPECT_DOUBLE_EQ(value.Angle(), 0.7);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(KnobTest, DoubleClickOnTheDialTurnsAndOpensNothing) {
    DoubleClick({10, 25});
    EXPECT_EQ(knob->Entry(), nullptr);
    EXPECT_NEAR(value.Angle(), -kPi / 2, 0.05);
}

struct TypedCase {
    const char* name;
    uint32_t code;
    double sampleRate;
    const char* typed;
    double angle;
    double value;
    const char* shown;  // null: not checked
};

// Failures name the case, not its bytes.
void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

struct KnobEntryTest : KnobTest, ::testing::WithParamInterface<TypedCase> {};

TEST_P(KnobEntryTest, EnterTakesTheTypedNumber) {
    const TypedCase& c = GetParam();
    value.SetType(c.code);
    value.SetSampleRate(c.sampleRate);
    value.SetAngle(0.4);
    OpenEntry();
    Type(QString::fromUtf8(c.typed));
    Key(Qt::Key_Return);

    EXPECT_EQ(knob->Entry(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), knob);
    EXPECT_NEAR(value.Angle(), c.angle, 1e-9);
    EXPECT_EQ(value.Value(), c.value) << "the value as typed, not as the angle gives it back";
    if (c.shown) {
        EXPECT_EQ(value.DisplayText(), c.shown);
    }
    // One commit although closing the field also takes its focus; the dialog stays open.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Knob, KnobEntryTest,
    ::testing::Values(
        TypedCase{"BeyondMaxTurnsFullyRight", 0, 44100, "1000", 2.3, 100, "100.0"},
        TypedCase{"FrequencyStopsAtHalfTheRate", 4, 20000, "30000", 2.3, 10000, "10.00k"},
        TypedCase{"InRange", 0, 44100, "25", -1.15, 25, "25.0"},
        TypedCase{"GarbageIsZero", 2, 44100, "abc", 0.0, 0.0, "0.00"},
        TypedCase{"EmptyIsZero", 2, 44100, "", 0.0, 0.0, nullptr},
        TypedCase{"GarbageOnAPowerOfTwoTurnsFullyLeft", 11, 44100, "x", -2.3, 0.25, "0.25"},
        TypedCase{"PowerOfTwo", 11, 44100, "4", 4.0 / 7 * 4.6 - 2.3, 4.0, "4.00"},
        TypedCase{"SampleRate", 34, 44100, "44100", 33075.0 / 84975 * 4.6 - 2.3, 44100, "44.1k"},
        TypedCase{"Milliseconds", 28, 44100, "10", 0.01 * 4.6 - 2.3, 10, "10.0"},
        TypedCase{"LeadingNumberBeforeText", 0, 44100, "25kHz", -1.15, 25, nullptr},
        TypedCase{"SpacesAndExponent", 0, 44100, " 5e1", 0.0, 50, nullptr},
        TypedCase{"NineCharactersAtMost", 0, 44100, "12.3456789", 12.345678 / 100 * 4.6 - 2.3,
                  12.345678, nullptr}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

TEST_F(KnobTest, FocusLeavingTheEntryCommitsAndStaysWhereItWent) {
    OpenEntry();
    Type("75");
    other->setFocus();
    EXPECT_EQ(knob->Entry(), nullptr);
    EXPECT_DOUBLE_EQ(value.Value(), 75.0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST_F(KnobTest, EscapeDropsTheEntryAndKeepsTheDialogOpen) {
    value.SetAngle(0.4);
    OpenEntry();
    Type("75");
    Key(Qt::Key_Escape);
    EXPECT_EQ(knob->Entry(), nullptr);
    EXPECT_DOUBLE_EQ(value.Angle(), 0.4);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), knob);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(KnobTest, TurnNotifiesAndRefreshDoesNot) {
    knob->Turn(0.1);
    EXPECT_DOUBLE_EQ(value.Angle(), 0.1);
    knob->Turn(5.0);
    EXPECT_DOUBLE_EQ(value.Angle(), KnobValue::kMaxAngle);
    EXPECT_EQ(changed.count(), 2);

    value.SetAngle(-1.0);  // as a preset load does
    knob->Refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(KnobTest, RatioFullyRightPrintsInfinityUnderTheDial) {
    value.SetType(1);
    Press(Qt::LeftButton, {40, 25});
    Move({60, 130});
    Release(Qt::LeftButton, {60, 130});
    EXPECT_EQ(value.DisplayText(), "Inf:1");

    const QImage picture = Picture();
    const QRect text = Knob::kTextRect.toAlignedRect();
    EXPECT_GT(CountPixels(picture, text, IsBlueInk), 10);
    EXPECT_EQ(CountPixels(picture, picture.rect(), IsBlueInk),
              CountPixels(picture, text, IsBlueInk));

    // Right-aligned and vertically centred: the ink ends near the right edge, starts well
    // inside (a short text), and its rows lie around the middle of the rectangle.
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (IsBlueInk(picture.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(right, 42);
    EXPECT_GT(left, 12);
    EXPECT_NEAR((top + bottom) / 2.0, Knob::kTextRect.center().y(), 3.0);
}

struct DotCase {
    double angle;
    bool left;
    bool right;
    bool upper;
    bool lower;
};

TEST_F(KnobTest, IndicatorDotPointsWhereTheKnobStands) {
    const QRect leftHalf(0, 0, 25, 46), rightHalf(26, 0, 24, 46);
    const QRect upperHalf(0, 0, 50, 25), lowerHalf(0, 26, 50, 20);
    const DotCase cases[] = {
        {KnobValue::kMinAngle, true, false, false, true},
        {KnobValue::kMaxAngle, false, true, false, true},
        {0.0, true, true, true, false},
        {-kPi / 2, true, false, true, true},
    };
    for (const DotCase& c : cases) {
        SCOPED_TRACE(c.angle);
        value.SetAngle(c.angle);
        const QImage picture = Picture();
        EXPECT_EQ(CountPixels(picture, leftHalf, IsIndicator) > 0, c.left);
        EXPECT_EQ(CountPixels(picture, rightHalf, IsIndicator) > 0, c.right);
        EXPECT_EQ(CountPixels(picture, upperHalf, IsIndicator) > 0, c.upper);
        EXPECT_EQ(CountPixels(picture, lowerHalf, IsIndicator) > 0, c.lower);
        // The dot is whole, never cut by the face: about its 10 x 10 disc.
        EXPECT_GT(CountPixels(picture, picture.rect(), IsIndicator), 50);
    }
}

TEST_F(KnobTest, DenseScreensGetADrawingNotAnEnlargedPicture) {
    value.SetAngle(1.2);
    const int single = CountPixels(Picture(), QRect(0, 0, 50, 73), IsIndicator);

    QImage dense(2 * Knob::kWidth, 2 * Knob::kHeight, QImage::Format_RGB32);
    dense.setDevicePixelRatio(2.0);
    knob->render(&dense);
    dense.setDevicePixelRatio(1.0);
    EXPECT_GT(CountPixels(dense, dense.rect(), IsIndicator), 3 * single);

    // An enlarged 50 x 73 picture would be made of 2 x 2 blocks of one colour.
    int mixedBlocks = 0;
    for (int y = 0; y < dense.height(); y += 2)
        for (int x = 0; x < dense.width(); x += 2) {
            const QRgb p = dense.pixel(x, y);
            mixedBlocks += dense.pixel(x + 1, y) != p || dense.pixel(x, y + 1) != p ||
                           dense.pixel(x + 1, y + 1) != p;
        }
    EXPECT_GT(mixedBlocks, 40);
}

}  // namespace
}  // namespace orvando::test
