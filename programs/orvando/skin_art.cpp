// Draws the recording window's skins that come with the program: "default", a dark panel
// with a display for the status and the time, and "capsule", a small window shaped like a
// capsule (its top-left pixel's colour is left out of the window). Each bitmap is written
// at its size and at twice its size ("@2x"), for screens with two device pixels a pixel.
//
//   orvando_skin_art FOLDER      writes FOLDER/default/ and FOLDER/capsule/
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// What a button shows, drawn into the square of its glyph.
enum class Glyph { Rec, Stop, Monitor, Close, ChangeLevel, Reset };
// The four images of a skinned button.
enum class Look { Normal, Pressed, Disabled, On };

using Painting = std::function<void(QPainter&)>;

// The bitmap at its size and at twice its size; `under` (when given) is what lies beneath it
// at each scale, drawn first.
bool Save(const QString& folder, const QString& name, QSize size, const Painting& paint,
          const std::function<QImage(int scale)>& under = {}) {
    for (int scale : {1, 2}) {
        QImage image(size * scale, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            if (under) painter.drawImage(0, 0, under(scale));
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            paint(painter);
        }
        const QString file = folder + "/" + name + (scale == 2 ? "@2x.bmp" : ".bmp");
        if (!image.save(file, "BMP")) {
            std::fprintf(stderr, "orvando_skin_art: cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& ink) {
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    QPen pen(ink, r * 0.28, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (glyph) {
        case Glyph::Rec:
            p.drawEllipse(c, r * 0.62, r * 0.62);
            break;
        case Glyph::Stop:
            p.drawRoundedRect(QRectF(c.x() - r * 0.55, c.y() - r * 0.55, r * 1.1, r * 1.1), 2, 2);
            break;
        case Glyph::Monitor: {
            // Headphones: a band and two ear cups.
            p.setBrush(Qt::NoBrush);
            p.setPen(pen);
            p.drawArc(QRectF(c.x() - r * 0.7, c.y() - r * 0.75, r * 1.4, r * 1.4), 0, 180 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawRoundedRect(QRectF(c.x() - r * 0.85, c.y() - r * 0.05, r * 0.45, r * 0.8), 2, 2);
            p.drawRoundedRect(QRectF(c.x() + r * 0.4, c.y() - r * 0.05, r * 0.45, r * 0.8), 2, 2);
            break;
        }
        case Glyph::Close:
            p.setPen(pen);
            p.drawLine(QPointF(c.x() - r * 0.5, c.y() - r * 0.5),
                       QPointF(c.x() + r * 0.5, c.y() + r * 0.5));
            p.drawLine(QPointF(c.x() + r * 0.5, c.y() - r * 0.5),
                       QPointF(c.x() - r * 0.5, c.y() + r * 0.5));
            break;
        case Glyph::ChangeLevel:
            // Three bars of a meter, rising.
            for (int i = 0; i < 3; ++i) {
                const qreal h = r * (0.5 + 0.45 * i);
                p.drawRect(
                    QRectF(c.x() - r * 0.75 + i * r * 0.55, c.y() + r * 0.6 - h, r * 0.38, h));
            }
            break;
        case Glyph::Reset: {
            // A circular arrow.
            p.setBrush(Qt::NoBrush);
            p.setPen(pen);
            const QRectF ring(c.x() - r * 0.55, c.y() - r * 0.55, r * 1.1, r * 1.1);
            p.drawArc(ring, 60 * 16, 270 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            const qreal a = 60 * M_PI / 180;
            const QPointF tip(c.x() + r * 0.55 * std::cos(a), c.y() - r * 0.55 * std::sin(a));
            QPainterPath head;
            head.moveTo(tip + QPointF(r * 0.35, -r * 0.05));
            head.lineTo(tip + QPointF(-r * 0.2, -r * 0.3));
            head.lineTo(tip + QPointF(-r * 0.05, r * 0.3));
            head.closeSubpath();
            p.drawPath(head);
            break;
        }
    }
}

// A rounded key on the panel: lit from above, sunk when pressed, dim when disabled, with a
// green glow when on.
Painting Button(QSizeF size, Glyph glyph, Look look, const QColor& accent) {
    return [=](QPainter& p) {
        const QRectF all(0, 0, size.width(), size.height());
        const QRectF key = all.adjusted(1.5, 1.5, -1.5, -1.5);
        const bool pressed = look == Look::Pressed;
        QLinearGradient face(key.topLeft(), key.bottomLeft());
        const QColor top = look == Look::On ? QColor(70, 120, 80) : QColor(92, 98, 110);
        const QColor bottom = look == Look::On ? QColor(38, 74, 48) : QColor(46, 50, 58);
        face.setColorAt(0, pressed ? bottom : top);
        face.setColorAt(1, pressed ? top.darker(115) : bottom);
        p.setPen(QPen(QColor(18, 20, 24), 1));
        p.setBrush(face);
        p.drawRoundedRect(key, 5, 5);
        p.setPen(QPen(QColor(255, 255, 255, pressed ? 20 : 60), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(key.adjusted(1, 1, -1, -1), 4, 4);
        QColor ink = glyph == Glyph::Rec ? accent : QColor(226, 230, 236);
        if (look == Look::On) ink = QColor(140, 255, 160);
        if (look == Look::Disabled) ink = QColor(110, 114, 122);
        const qreal side = std::min(size.width(), size.height()) * 0.56;
        QRectF box(0, 0, side, side);
        box.moveCenter(all.center() + (pressed ? QPointF(0.5, 1) : QPointF(0, 0)));
        DrawGlyph(p, glyph, box, ink);
    };
}

// A sunk display behind the status and the time.
void DrawDisplay(QPainter& p, const QRectF& r) {
    QLinearGradient glass(r.topLeft(), r.bottomLeft());
    glass.setColorAt(0, QColor(22, 40, 30));
    glass.setColorAt(1, QColor(12, 26, 18));
    p.setPen(QPen(QColor(8, 10, 12), 1));
    p.setBrush(glass);
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawLine(QPointF(r.left() + 4, r.bottom() + 0.5), QPointF(r.right() - 4, r.bottom() + 0.5));
}

void DrawPanel(QPainter& p, const QRectF& r, qreal radius) {
    QLinearGradient metal(r.topLeft(), r.bottomLeft());
    metal.setColorAt(0, QColor(74, 80, 92));
    metal.setColorAt(0.5, QColor(54, 58, 68));
    metal.setColorAt(1, QColor(40, 43, 51));
    p.setPen(QPen(QColor(20, 22, 26), 1));
    p.setBrush(metal);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 45), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
}

// A button of a skin: its file names, glyph, number of images and place on the window.
struct Key {
    const char* name;
    Glyph glyph;
    int images;
    QPoint place;
};

// A skin: its window, what the window shows, its buttons (all of one size, each drawn over
// the part of the window beneath it) and its "Setting.ini".
struct Skin {
    const char* name;
    QSize size;
    Painting back;
    QSize keySize;
    QColor accent;
    std::vector<Key> keys;
    const char* settings;
};

bool WriteText(const QString& path, const QString& text);

bool SaveSkin(const QString& root, const Skin& skin) {
    const QString folder = root + "/" + skin.name;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "orvando_skin_art: cannot make %s\n", qPrintable(folder));
        return false;
    }
    if (!Save(folder, "back", skin.size, skin.back)) return false;
    // The shape kept from an earlier background would be used as it is.
    QFile::remove(folder + "/back.rgn");
    QImage backs[3];
    for (int scale : {1, 2}) {
        backs[scale].load(folder + (scale == 2 ? "/back@2x.bmp" : "/back.bmp"));
        // Qt takes "@2x" in a name for two device pixels a pixel; here pixels are wanted.
        backs[scale].setDevicePixelRatio(1);
    }
    for (const Key& key : skin.keys)
        for (int i = 0; i < key.images; ++i) {
            const auto beneath = [&](int scale) {
                return backs[scale].copy(QRect(key.place * scale, skin.keySize * scale));
            };
            if (!Save(folder, QString("%1%2").arg(key.name).arg(i + 1), skin.keySize,
                      Button(skin.keySize, key.glyph, Look(i), skin.accent), beneath))
                return false;
        }
    return WriteText(folder + "/Setting.ini", skin.settings);
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QTextStream(&file) << text;
    return true;
}

// The default skin: a dark panel, the combo boxes in a groove, a display for the status and
// the time, the buttons where the window puts them when "Setting.ini" names no place.
Skin DefaultSkin() {
    constexpr int kWidth = 352, kHeight = 146;
    return {"default",
            {kWidth, kHeight},
            [](QPainter& p) {
                DrawPanel(p, QRectF(0, 0, kWidth, kHeight), 8);
                // Under the status (35, 85) and the time (35, 110), 110 × 25 each.
                DrawDisplay(p, QRectF(28, 80, 126, 58));
                p.setPen(QPen(QColor(20, 22, 26), 1));
                p.setBrush(QColor(34, 37, 44));
                p.drawRoundedRect(QRectF(18, 14, 232, 60), 5, 5);
                p.drawRoundedRect(QRectF(160, 96, 188, 44), 6, 6);
            },
            {40, 34},
            QColor(235, 60, 60),
            {{"rec", Glyph::Rec, 3, {165, 101}},
             {"stop", Glyph::Stop, 3, {208, 101}},
             {"monitor", Glyph::Monitor, 4, {257, 101}},
             {"close", Glyph::Close, 2, {257, 21}},
             {"cl", Glyph::ChangeLevel, 2, {303, 61}},
             {"reset", Glyph::Reset, 2, {303, 101}}},
            "[Font]\nSize=110\nFamilyName=DejaVu Sans\n[Base]\nRgn=0\n[Device]\nSizeY=22\n"};
}

// A capsule-shaped window: everything outside the capsule has the top-left pixel's colour,
// which the window leaves out.
Skin CapsuleSkin() {
    constexpr int kWidth = 330, kHeight = 100;
    return {"capsule",
            {kWidth, kHeight},
            [](QPainter& p) {
                p.fillRect(QRectF(0, 0, kWidth, kHeight), QColor(255, 0, 255));
                // Hard edges: the shape is cut out pixel by pixel.
                p.setRenderHint(QPainter::Antialiasing, false);
                QPainterPath capsule;
                capsule.addRoundedRect(QRectF(0, 0, kWidth, kHeight), kHeight / 2.0, kHeight / 2.0);
                p.fillPath(capsule, QColor(48, 56, 74));
                QLinearGradient sheen(0, 0, 0, kHeight);
                sheen.setColorAt(0, QColor(255, 255, 255, 50));
                sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
                p.fillPath(capsule, sheen);
                p.setRenderHint(QPainter::Antialiasing, true);
                DrawDisplay(p, QRectF(196, 10, 116, 52));
            },
            {34, 30},
            QColor(255, 80, 90),
            {{"rec", Glyph::Rec, 3, {44, 64}},
             {"stop", Glyph::Stop, 3, {80, 64}},
             {"monitor", Glyph::Monitor, 4, {116, 64}},
             {"cl", Glyph::ChangeLevel, 2, {152, 64}},
             {"reset", Glyph::Reset, 2, {188, 64}},
             {"close", Glyph::Close, 2, {248, 64}}},
            "[Font]\nSize=100\nFamilyName=DejaVu Sans\n[Base]\nRgn=1\n"
            "[Device]\nPosX=44\nPosY=12\nSizeX=140\nSizeY=22\n"
            "[Freq]\nPosX=44\nPosY=38\nSizeX=140\n"
            "[Rec]\nPosX=44\nPosY=64\n[Stop]\nPosX=80\nPosY=64\n"
            "[Monitor]\nPosX=116\nPosY=64\n[ChangeLevel]\nPosX=152\nPosY=64\n"
            "[Reset]\nPosX=188\nPosY=64\n[Close]\nPosX=248\nPosY=64\n"
            "[Status]\nPosX=200\nPosY=12\n[Time]\nPosX=200\nPosY=36\n"};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvando_skin_art FOLDER\n");
        return 2;
    }
    // Painting needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    return SaveSkin(root, DefaultSkin()) && SaveSkin(root, CapsuleSkin()) ? 0 : 1;
}
