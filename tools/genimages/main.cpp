// Draws every built-in image of the program: the icons, pictures and logos that the forms and the code
// name under ":/resources/images/", and the default overlay logos that the program reads from the "logo"
// folder beside its executable. Everything is drawn here with simple shapes and our own wordmark.
//
//   genimages RESOURCES_DIR [--sheet FILE]     (--help for the usage)
//
// writes RESOURCES_DIR/images/*.png (stale images there are removed), RESOURCES_DIR/images.qrc,
// RESOURCES_DIR/logo/*.png and RESOURCES_DIR/icons/*.png (the installed program's desktop icon); --sheet
// also writes a contact sheet of every image for a look.

#include "painting.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <vector>

using namespace paint;

namespace {

using Draw = std::function<void(QPainter &)>;

// One image to draw: the folder under RESOURCES_DIR, the file name, the size in logical pixels,
// the pixel scale and the drawing code, which always paints in logical coordinates.
struct Job
{
    QString folder; // "images" or "logo"
    QString file;
    QSizeF logical;
    // Multiplies the logical size for the saved pixels: 22×22 at scale 2 is saved as 44×44.
    int scale;
    Draw draw;
};

// Every job in the order the define functions register them; main renders and saves them in this
// order.
std::vector<Job> g_jobs;

// Queues a job without drawing it yet. Jobs go to "images" unless a folder is given.
void add(const QString &file, QSizeF logical, int scale, Draw draw, const QString &folder = "images")
{
    g_jobs.push_back({folder, file, logical, scale, std::move(draw)});
}

Draw glyphDraw(QSizeF size, QColor color, Glyph glyph)
{
    // Captures the size, colour and glyph by value, because the Draw runs later, inside render,
    // after the caller's locals are gone.
    return [=](QPainter &p) { onGrid(p, size.width(), size.height(), color, glyph); };
}

// name.png
void plain(const QString &name, QSizeF size, Draw draw)
{
    add(name + ".png", size, 1, std::move(draw));
}

// name.png and name@2x.png
void plainAnd2x(const QString &name, QSizeF size, const Draw &draw)
{
    // Both jobs share one drawing, so the @2x file is the same picture at twice the pixels, not a
    // separate design.
    add(name + ".png", size, 1, draw);
    add(name + "@2x.png", size, 2, draw);
}

// name.png, name@2x.png, name_hover.png, name_hover@2x.png: the meeting page's tool bar.
void toolButton(const QString &name, const Glyph &glyph, QColor normal = kToolGrey)
{
    // Registers four jobs per button: normal and hover, each at 1x and 2x, and differing only in
    // colour.
    const QSizeF size(22, 22);
    plainAnd2x(name, size, glyphDraw(size, normal, glyph));
    plainAnd2x(name + "_hover", size, glyphDraw(size, kAccent, glyph));
}

// name.png and name_hover.png: the subtitle windows' tool bar, light on their dark panel.
void overlayButton(const QString &name, const Glyph &glyph, QSizeF size = {22, 22})
{
    // Registers only 1x files, one in the overlay colour and one in white for hover.
    plain(name, size, glyphDraw(size, kOverlayIcon, glyph));
    plain(name + "_hover", size, glyphDraw(size, Qt::white, glyph));
}

// name.png and its grey name_dis.png for the disabled state.
void withDisabled(const QString &name, QSizeF size, QColor color, const Glyph &glyph)
{
    // The disabled file is the same glyph in kDisabled.
    plain(name, size, glyphDraw(size, color, glyph));
    plain(name + "_dis", size, glyphDraw(size, kDisabled, glyph));
}

// name_x1.png and name_x2.png: the log-in fields' icons at both scales.
void x1x2(const QString &name, QSizeF size, const Draw &draw)
{
    // These names carry _x1 and _x2 suffixes instead of the @2x form.
    add(name + "_x1.png", size, 1, draw);
    add(name + "_x2.png", size, 2, draw);
}

Draw textPill(QSizeF size, QColor fill, QColor text, const QString &label, qreal pixel, bool outline = false)
{
    return [=](QPainter &p) {
        // The rect is inset by half a pixel so a 1-pixel outline falls on pixel centres. The
        // corner radius of half the height gives fully round ends.
        const QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
        // With outline set, the pill is white with a border in the fill colour; without it, the
        // pill is solid in the fill colour. The text colour is separate in both cases.
        p.setPen(outline ? QPen(fill, 1) : Qt::NoPen);
        p.setBrush(outline ? QBrush(Qt::white) : QBrush(fill));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(font(pixel, QFont::DemiBold));
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, label);
    };
}

Draw checkBox(QColor fill, QColor border, bool ticked, qreal radius = 3)
{
    return [=](QPainter &p) {
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // A 13×13 box inset 1.5 pixels in the 16-pixel image. The tick is drawn only when ticked
        // and always in white, so it needs a dark fill.
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), radius, radius);
        if (ticked) {
            p.setPen(stroke(Qt::white, 1.8));
            p.drawPolyline(QPolygonF({{4.5, 8.2}, {7, 10.7}, {11.6, 5.6}}));
        }
    };
}

// A status badge of the transcript rows: a tinted circle with a symbol.
Draw badge(QColor tint, const std::function<void(QPainter &)> &symbol)
{
    // A 24-pixel disc with a 3-pixel margin in the 30×30 badge. The symbol is drawn afterwards and
    // sets its own pen and brush.
    return [=](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(3, 3, 24, 24));
        symbol(p);
    };
}

void bolt(QPainter &p, QColor c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // A six-point bolt in the badge's 30×30 coordinates, spanning y from 7 to 23.
    p.drawPolygon(QPolygonF({{16.5, 7}, {10, 16}, {14.5, 16}, {13, 23}, {20, 13.5}, {15.5, 13.5}}));
}

void sparkle(QPainter &p, QColor c, QPointF centre, qreal r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath s;
    // Four quadratic curves, each with the centre as its control point, join the tips at distance
    // r above, right, below and left. This gives a four-pointed star with concave sides.
    s.moveTo(centre + QPointF(0, -r));
    s.quadTo(centre, centre + QPointF(r, 0));
    s.quadTo(centre, centre + QPointF(0, r));
    s.quadTo(centre, centre + QPointF(-r, 0));
    s.quadTo(centre, centre + QPointF(0, -r));
    p.drawPath(s);
}

// A monitor seen from the front with a subtitle band: compact (short band) or full width.
Draw desktopPicture(QSizeF size, bool full)
{
    return [=](QPainter &p) {
        // Every measure is a fraction of the size. For 160×90 the screen is 16,9 128×59.4, so its
        // bottom is at 68.4.
        const qreal w = size.width(), h = size.height();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF6, 0xF8, 0xFF));
        p.drawRoundedRect(QRectF(0, 0, w, h), 4, 4);
        const QRectF screen(w * 0.1, h * 0.1, w * 0.8, h * 0.66);
        p.setBrush(QColor(0xE3, 0xE8, 0xF7));
        p.setPen(QPen(QColor(0xB8, 0xC0, 0xD8), 2));
        p.drawRoundedRect(screen, 4, 4);
        p.setPen(QPen(QColor(0xB8, 0xC0, 0xD8), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(w / 2, screen.bottom()), QPointF(w / 2, h * 0.86));
        p.drawLine(QPointF(w * 0.38, h * 0.88), QPointF(w * 0.62, h * 0.88));
        // A window on the screen.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(screen.left() + w * 0.05, screen.top() + h * 0.06, w * 0.38, h * 0.3), 3, 3);
        // At 160×90 the full band is 18,51.3 124×15.3 and the compact band is 48,50.4 64×12.6.
        const QRectF band = full ? QRectF(screen.left() + 2, screen.bottom() - h * 0.19, screen.width() - 4, h * 0.17)
                                 : QRectF(w * 0.3, screen.bottom() - h * 0.2, w * 0.4, h * 0.14);
        p.setBrush(QColor(20, 20, 30, 220));
        p.drawRoundedRect(band, 3, 3);
        p.setBrush(Qt::white);
        // Two rounded bars stand for subtitle lines, at 30% and 60% of the band height, each 16%
        // of the band high.
        const qreal lineH = band.height() * 0.16;
        p.drawRoundedRect(QRectF(band.left() + band.width() * 0.12, band.top() + band.height() * 0.3,
                                 band.width() * 0.76, lineH), lineH / 2, lineH / 2);
        p.setBrush(kAccentLight);
        p.drawRoundedRect(QRectF(band.left() + band.width() * 0.2, band.top() + band.height() * 0.6,
                                 band.width() * 0.6, lineH), lineH / 2, lineH / 2);
    };
}

void defineTitleBarAndLogIn()
{
    const QString zh = QString::fromUtf8("会议同传");
    const QString en = QStringLiteral("Live Translation");
    // The title bar has no room for the long English tagline.
    const QString enShort = QStringLiteral("Live");
    // tag is the text passed to wordmark, and maker is passed straight through to it; every name
    // ending in _nozembrin passes false.
    struct Logo { QString name; QSizeF size; QString tag; bool maker; };
    const Logo logos[] = {
        {"logo_top", {194, 36}, zh, true}, {"logo_top_nozembrin", {194, 36}, zh, false},
        {"logo_top_en", {194, 36}, enShort, true}, {"logo_top_en_nozembrin", {194, 36}, enShort, false},
        {"logo_top1", {248, 70}, zh, true}, {"logo_top1_nozembrin", {248, 70}, zh, false},
        {"logo_top1_en", {248, 70}, en, true}, {"logo_top1_en_nozembrin", {248, 70}, en, false},
        {"logo_top2_nozembrin", {143, 20}, zh, false}, {"logo_top2_en_nozembrin", {263, 20}, en, false},
    };
    for (const Logo &l : logos) {
        const QSizeF size = l.size;
        // The tall log-in logo keeps its wordmark to the middle 36 pixels, like the title bar's.
        const qreal bandH = size.height() > 40 ? 40 : size.height();
        // The lambda copies size, bandH and the Logo entry, because the array is gone by the time
        // render runs the job.
        plain(l.name, size, [=](QPainter &p) {
            wordmark(p, QRectF(0, (size.height() - bandH) / 2, size.width(), bandH), l.tag, false, l.maker, false);
        });
    }
    plain("app_logo2", {86, 86}, [](QPainter &p) { mark(p, QRectF(3, 3, 80, 80)); });
    // Each wash is given its own size again, and a different last argument for the three
    // backgrounds.
    plain("app_bg", {460, 180}, [](QPainter &p) { headerWash(p, {460, 180}, 0); });
    plain("app_bg2", {548, 140}, [](QPainter &p) { headerWash(p, {548, 140}, 3); });
    plain("t23accuratetrans_bg", {585, 140}, [](QPainter &p) {
        headerWash(p, {585, 140}, 5);
        // Two translucent accent sparkles near the right edge of the 585-wide wash, drawn over it.
        sparkle(p, QColor(0x79, 0x51, 0xFF, 90), {520, 40}, 16);
        sparkle(p, QColor(0x79, 0x51, 0xFF, 60), {548, 78}, 9);
    });

    // The four 16×16 window buttons share one grey.
    const QColor titleGrey(110, 116, 124);
    plain("t0min", {16, 16}, glyphDraw({16, 16}, titleGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 2));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    }));
    plain("t0max", {16, 16}, glyphDraw({16, 16}, titleGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 2));
        p.drawRoundedRect(QRectF(5, 5, 14, 14), 1.5, 1.5);
    }));
    plain("t0default", {16, 16}, glyphDraw({16, 16}, titleGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 2));
        p.drawRoundedRect(QRectF(4, 8, 12, 12), 1.5, 1.5);
        p.drawPolyline(QPolygonF({{8, 8}, {8, 4}, {20, 4}, {20, 16}, {16, 16}}));
    }));
    plain("t0close", {16, 16}, glyphDraw({16, 16}, titleGrey, [](QPainter &p, const QColor &c) { cross(p, c, 5, 2); }));

    // Kept as a Draw so the plain avatar and the avatar with a dot reuse the same code.
    const Draw avatar = [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEC, 0xE6, 0xFF));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        onGrid(p, 32, 32, kAccent, [](QPainter &q, const QColor &c) {
            q.setPen(Qt::NoPen);
            q.setBrush(c);
            q.drawEllipse(QPointF(12, 9.5), 3.6, 3.6);
            QPainterPath body;
            body.moveTo(5.5, 19);
            body.cubicTo(5.5, 12.5, 18.5, 12.5, 18.5, 19);
            body.closeSubpath();
            q.drawPath(body);
        });
    };
    plain("t16userinfo", {32, 32}, avatar);
    // The avatar with a red dot of radius 4 at its top right, ringed in white by the 1.5 pen so it
    // stands out from the circle under it.
    plain("t16userinfo2", {32, 32}, [=](QPainter &p) {
        avatar(p);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(kError);
        p.drawEllipse(QPointF(26, 6), 4, 4);
    });
    plain("t16userinfo_arrow", {16, 16}, glyphDraw({16, 16}, titleGrey, [](QPainter &p, const QColor &c) { chevronDown(p, c, 2); }));
    // An outlined pill: white inside, with an accent border and accent 12-pixel text.
    plain("t46upgradenotice", {94, 28}, textPill({94, 28}, kAccent, kAccent, QString::fromUtf8("发现新版本"), 12, true));
    plain("t46upgradenotice_en", {94, 28}, textPill({94, 28}, kAccent, kAccent, QStringLiteral("New version"), 12, true));

    const QColor fieldGrey(150, 155, 165);
    // Field icons in 18×18, written as _x1 (18 pixels) and _x2 (36 pixels).
    x1x2("t1user", {18, 18}, glyphDraw({18, 18}, fieldGrey, [](QPainter &p, const QColor &c) { person(p, c); }));
    x1x2("t1passwd", {18, 18}, glyphDraw({18, 18}, fieldGrey, [](QPainter &p, const QColor &c) { padlock(p, c, false); }));
    x1x2("t1passwd_notshow", {18, 18}, glyphDraw({18, 18}, fieldGrey, [](QPainter &p, const QColor &c) { eye(p, c, true); }));
    x1x2("t1passwd_show", {18, 18}, glyphDraw({18, 18}, fieldGrey, [](QPainter &p, const QColor &c) { eye(p, c, false); }));
    plain("radiounchecked", {16, 16}, [](QPainter &p) {
        p.setPen(QPen(QColor(0xC0, 0xC4, 0xCC), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    });
    // The unchecked ring in the accent colour, with a filled dot of radius 3.5 at the centre.
    plain("radiochecked", {16, 16}, [](QPainter &p) {
        p.setPen(QPen(kAccent, 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
    });
}

void defineMeetingPage()
{
    // The plain microphone is the base of the three microphone buttons; each variant draws it
    // first and then adds to it.
    const Glyph mic = [](QPainter &p, const QColor &c) { microphone(p, c, false); };
    toolButton("t3microphone_normal", mic);
    toolButton("t3microphone_mute", [](QPainter &p, const QColor &c) {
        microphone(p, c, false);
        p.setPen(stroke(c, 1.8));
        // A diagonal stroke across the microphone marks the muted state.
        p.drawLine(QPointF(4, 3), QPointF(20, 21));
    });
    toolButton("t3microphone_speaking", [](QPainter &p, const QColor &c) {
        microphone(p, c, false);
        // The capsule fills with the accent while sound comes in.
        p.setPen(Qt::NoPen);
        // Filled after the outline, so the green capsule lies over the microphone drawing.
        p.setBrush(QColor(0x2E, 0xC4, 0x8A));
        p.drawRoundedRect(QRectF(10, 8.5, 4, 4.8), 1.6, 1.6);
    });
    toolButton("t3mutilrecog", [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.6));
        p.drawEllipse(QPointF(11, 12), 8, 8);
        p.drawEllipse(QRectF(7.5, 4, 7, 16));
        p.drawLine(QPointF(3, 12), QPointF(19, 12));
        p.setPen(stroke(c, 1.6));
        // Qt angles are in sixteenths of a degree, counter-clockwise from three o'clock: this is
        // the right-hand 120° of the ellipse, from -60° to +60°.
        p.drawArc(QRectF(17, 7, 6, 10), -60 * 16, 120 * 16);
    });
    toolButton("t3tstext", [](QPainter &p, const QColor &c) {
        letterA(p, c, QRectF(3, 3.5, 9, 10), 1.6);
        p.setPen(stroke(c, 1.6));
        p.drawRoundedRect(QRectF(12.5, 11, 8.5, 9.5), 2, 2);
        p.drawLine(QPointF(14.5, 14), QPointF(19, 14));
        p.drawLine(QPointF(16.75, 14), QPointF(16.75, 18.5));
        arrow(p, c, QPointF(4, 17), QPointF(9.5, 20.5), 2.2);
        arrow(p, c, QPointF(20, 7), QPointF(14.5, 3.5), 2.2);
    });
    toolButton("t3deskshow", [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.6));
        p.drawRoundedRect(QRectF(3, 4, 18, 13), 2, 2);
        p.drawLine(QPointF(12, 17), QPointF(12, 20.5));
        p.drawLine(QPointF(8, 20.5), QPointF(16, 20.5));
        p.drawLine(QPointF(7, 11.5), QPointF(17, 11.5));
        p.drawLine(QPointF(9, 14), QPointF(15, 14));
    });
    toolButton("t3classcode", [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.6));
        p.drawEllipse(QPointF(17.5, 5.5), 2.6, 2.6);
        p.drawEllipse(QPointF(6.5, 12), 2.6, 2.6);
        p.drawEllipse(QPointF(17.5, 18.5), 2.6, 2.6);
        p.drawLine(QPointF(8.8, 10.7), QPointF(15.2, 6.8));
        p.drawLine(QPointF(8.8, 13.3), QPointF(15.2, 17.2));
    });
    toolButton("t3fontsize", [](QPainter &p, const QColor &c) {
        letterA(p, c, QRectF(2.5, 4, 12, 16), 1.8);
        letterA(p, c, QRectF(14.5, 11, 7, 9), 1.5);
    });
    const auto corners = [](QPainter &p, const QColor &c, bool inward) {
        p.setPen(stroke(c, 1.8));
        // a is the inset of each corner and b the end of its arms. Outward, the elbow sits at the
        // image corner side (a,a); inward, it moves to (b,b), so the arms point to the corner.
        const qreal a = 4, b = 9.5;
        if (!inward) {
            p.drawPolyline(QPolygonF({{a, b}, {a, a}, {b, a}}));
            p.drawPolyline(QPolygonF({{24 - b, a}, {24 - a, a}, {24 - a, b}}));
            p.drawPolyline(QPolygonF({{24 - a, 24 - b}, {24 - a, 24 - a}, {24 - b, 24 - a}}));
            p.drawPolyline(QPolygonF({{b, 24 - a}, {a, 24 - a}, {a, 24 - b}}));
        } else {
            p.drawPolyline(QPolygonF({{a, b}, {b, b}, {b, a}}));
            p.drawPolyline(QPolygonF({{24 - b, a}, {24 - b, b}, {24 - a, b}}));
            p.drawPolyline(QPolygonF({{24 - a, 24 - b}, {24 - b, 24 - b}, {24 - b, 24 - a}}));
            p.drawPolyline(QPolygonF({{b, 24 - a}, {b, 24 - b}, {a, 24 - b}}));
        }
    };
    // Both buttons reuse the same lambda, captured by copy, and differ only in the inward flag.
    toolButton("t3fullscreen", [=](QPainter &p, const QColor &c) { corners(p, c, false); });
    toolButton("t3disfullscreen", [=](QPainter &p, const QColor &c) { corners(p, c, true); });
    toolButton("t3clear", [](QPainter &p, const QColor &c) {
        // An eraser over a line.
        p.setPen(stroke(c, 1.6));
        p.drawPolygon(QPolygonF({{13, 3.5}, {20.5, 11}, {12, 19.5}, {8, 19.5}, {4.5, 16}}));
        p.drawLine(QPointF(8.8, 8), QPointF(16.5, 15.5));
        p.drawLine(QPointF(12, 19.5), QPointF(20.5, 19.5));
    });
    toolButton("t3setting", [](QPainter &p, const QColor &c) { gear(p, c); });

    // The start and pause button: a purple disc with a white symbol.
    const auto disc = [](bool stop) {
        // The gradient runs diagonally across the 30×30 image from a lighter violet to the accent.
        // stop draws two pause bars, otherwise a play triangle.
        return [stop](QPainter &p) {
            QLinearGradient g(0, 0, 30, 30);
            g.setColorAt(0, QColor(0x95, 0x74, 0xFF));
            g.setColorAt(1, kAccent);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(QRectF(1, 1, 28, 28));
            p.setBrush(Qt::white);
            if (stop) {
                p.drawRoundedRect(QRectF(10.5, 9.5, 3, 11), 1, 1);
                p.drawRoundedRect(QRectF(16.5, 9.5, 3, 11), 1, 1);
            } else {
                p.drawPolygon(QPolygonF({{12, 9}, {21, 15}, {12, 21}}));
            }
        };
    };
    plainAnd2x("t3titlestart", {30, 30}, disc(false));
    plainAnd2x("t3titlestop", {30, 30}, disc(true));

    // The large start button of the meeting page, with a ring that brightens under the mouse.
    const auto bigStart = [](bool hover) {
        return [hover](QPainter &p) {
            p.setPen(Qt::NoPen);
            // Hover raises the halo's alpha from 34 to 60 and lightens both gradient stops of the
            // 60-pixel disc.
            p.setBrush(QColor(0x79, 0x51, 0xFF, hover ? 60 : 34));
            p.drawEllipse(QRectF(0, 0, 76, 76));
            QLinearGradient g(10, 10, 66, 66);
            g.setColorAt(0, hover ? QColor(0xA5, 0x88, 0xFF) : QColor(0x95, 0x74, 0xFF));
            g.setColorAt(1, hover ? QColor(0x86, 0x60, 0xFF) : kAccent);
            p.setBrush(g);
            p.drawEllipse(QRectF(8, 8, 60, 60));
            p.save();
            // Moves the 30×30 microphone glyph near the middle of the 76×76 button; save and
            // restore keep the translation from leaking.
            p.translate(23, 22);
            onGrid(p, 30, 30, Qt::white, [](QPainter &q, const QColor &c) { microphone(q, c, true); });
            p.restore();
        };
    };
    // Written as t3y1start_x1 and _x2 at 76 and 152 pixels.
    x1x2("t3y1start", {76, 76}, bigStart(false));
    x1x2("t3y1start_hover", {76, 76}, bigStart(true));

    plainAnd2x("t3questionline", {20, 20}, glyphDraw({20, 20}, kMidGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.6));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath q;
        q.moveTo(9.3, 9.6);
        q.cubicTo(9.3, 5.6, 15, 5.6, 15, 9.4);
        q.cubicTo(15, 11.8, 12, 12, 12, 14.5);
        p.drawPath(q);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 17.6), 1.2, 1.2);
    }));
    // One chevron glyph, in dark text colour for the closed state and in blue, pointing up, for
    // the open state.
    plainAnd2x("t3midsr", {16, 16}, glyphDraw({16, 16}, kDarkText, [](QPainter &p, const QColor &c) { chevronDown(p, c, 2); }));
    plainAnd2x("t3midsr_up", {16, 16}, glyphDraw({16, 16}, QColor(33, 164, 255), [](QPainter &p, const QColor &c) { chevronUp(p, c, 2); }));
    plainAnd2x("t3audioinputchoice_up", {14, 14}, glyphDraw({14, 14}, kMidGrey, [](QPainter &p, const QColor &c) { chevronUp(p, c, 2.4); }));
    plainAnd2x("t3audioinputchoice_up_hover", {14, 14}, glyphDraw({14, 14}, kAccent, [](QPainter &p, const QColor &c) { chevronUp(p, c, 2.4); }));
    plainAnd2x("t20close", {12, 12}, glyphDraw({12, 12}, kMidGrey, [](QPainter &p, const QColor &c) { cross(p, c, 5, 2.4); }));

    // Transcript row status: quick translation, refined translation, refinement under way.
    plain("t3normalzembrined", {30, 30}, badge(QColor(0xE8, 0xF1, 0xFF), [](QPainter &p) { bolt(p, QColor(0x3D, 0x8B, 0xFF)); }));
    // A filled star for a finished refinement, and below the same star only outlined in the
    // lighter accent for one under way.
    plain("t3accuratetransed", {30, 30}, badge(QColor(0xF0, 0xEB, 0xFF), [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        star(p, {15, 15.5}, 7.5, 3.4, 5);
    }));
    plain("t3accuratetransing", {30, 30}, badge(QColor(0xF4, 0xF1, 0xFF), [](QPainter &p) {
        p.setPen(QPen(kAccentLight, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        star(p, {15, 15.5}, 7.5, 3.4, 5);
    }));
    // Only a @2x file, so the 12×12 spinner is saved at 24×24 pixels.
    add("t3accuratetransing_loading@2x.png", {12, 12}, 2, [](QPainter &p) {
        p.setPen(QPen(QColor(0xE4, 0xDC, 0xFF), 1.8));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(kAccent, 1.8, Qt::SolidLine, Qt::RoundCap));
        // A 110° accent arc starting at twelve o'clock, drawn over a pale full ring.
        p.drawArc(QRectF(1.5, 1.5, 9, 9), 90 * 16, 110 * 16);
    });
}

void defineOverlay()
{
    // The plus of the larger-font button is the minus below with a vertical stroke added.
    overlayButton("t10increasefont", [](QPainter &p, const QColor &c) {
        letterA(p, c, QRectF(3, 5, 12, 14), 1.8);
        p.setPen(stroke(c, 1.8));
        p.drawLine(QPointF(15.5, 8), QPointF(21.5, 8));
        p.drawLine(QPointF(18.5, 5), QPointF(18.5, 11));
    });
    overlayButton("t9decreasefont", [](QPainter &p, const QColor &c) {
        letterA(p, c, QRectF(3, 5, 12, 14), 1.8);
        p.setPen(stroke(c, 1.8));
        p.drawLine(QPointF(15.5, 8), QPointF(21.5, 8));
    });
    overlayButton("t26topup", [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawLine(QPointF(5, 4.5), QPointF(19, 4.5));
        // Each arrow's tail and head are given as points, towards the bar it points at.
        arrow(p, c, {12, 20}, {12, 9}, 4.5);
    });
    overlayButton("t27bottomup", [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawLine(QPointF(5, 19.5), QPointF(19, 19.5));
        arrow(p, c, {12, 4}, {12, 15}, 4.5);
    });
    overlayButton("t33adaptwidth", [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawLine(QPointF(3, 6), QPointF(3, 18));
        p.drawLine(QPointF(21, 6), QPointF(21, 18));
        arrow(p, c, {12, 12}, {6.5, 12}, 3.2);
        arrow(p, c, {12, 12}, {17.5, 12}, 3.2);
    });
    overlayButton("t39deskshowpause", [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 2.2));
        p.drawLine(QPointF(9, 6), QPointF(9, 18));
        p.drawLine(QPointF(15, 6), QPointF(15, 18));
    });
    overlayButton("t39deskshowresume", [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawPolygon(QPolygonF({{8, 5.5}, {18.5, 12}, {8, 18.5}}));
    });
    overlayButton("t39deskshowclear", [](QPainter &p, const QColor &c) { trash(p, c); });
    overlayButton("t39deskshowlock", [](QPainter &p, const QColor &c) { padlock(p, c, false); });
    overlayButton("t39deskshowunlock", [](QPainter &p, const QColor &c) { padlock(p, c, true); });
    overlayButton("t39deskshowsetting", [](QPainter &p, const QColor &c) { gear(p, c); });
    // The only overlay button with a size other than the default 22×22: 10×10.
    overlayButton("t10dropdown", [](QPainter &p, const QColor &c) { chevronDown(p, c, 2.6); }, {10, 10});
    // The grey cross closes the dialogs and the subtitle windows alike.
    plain("greyarrow", {22, 22}, glyphDraw({22, 22}, QColor(0x99, 0x99, 0x99), [](QPainter &p, const QColor &c) { cross(p, c, 6.5, 1.8); }));
    // A 22×22 cross, mid grey normally and lighter grey under the mouse; only 1x files.
    plain("greyarrow_hover", {22, 22}, glyphDraw({22, 22}, QColor(0xD0, 0xD0, 0xD0), [](QPainter &p, const QColor &c) { cross(p, c, 6.5, 1.8); }));

    // Logos: placeholders of the settings page and the built-in default logos of the subtitle windows.
    const QString zh = QString::fromUtf8("会议同传");
    const QString en = QStringLiteral("Live Translation");
    // Both settings logos pass an empty tag, so the _en file is drawn the same as the other.
    plain("t37setting_logo", {70, 24}, [](QPainter &p) { wordmark(p, QRectF(0, 3, 70, 18), QString(), true, false, false); });
    plain("t37setting_logo_en", {70, 24}, [](QPainter &p) { wordmark(p, QRectF(0, 3, 70, 18), QString(), true, false, false); });
    plain("t37setting_logo_overlay", {140, 80}, [=](QPainter &p) { wordmark(p, QRectF(0, 4, 140, 74), zh, true, false, true); });
    plain("t37setting_logo_overlay_en", {140, 80}, [=](QPainter &p) { wordmark(p, QRectF(0, 4, 140, 74), en, true, false, true); });
    // The last argument puts these jobs under RESOURCES_DIR/logo, which keeps them out of
    // images.qrc.
    add("default_overlay2.png", {140, 110}, 1, [=](QPainter &p) { wordmark(p, QRectF(0, 8, 140, 96), zh, true, false, true); }, "logo");
    add("default_overlay_en2.png", {140, 110}, 1, [=](QPainter &p) { wordmark(p, QRectF(0, 8, 140, 96), en, true, false, true); }, "logo");
    add("default_full2.png", {140, 48}, 1, [=](QPainter &p) { wordmark(p, QRectF(0, 12, 140, 24), zh, true, false, false); }, "logo");
    // The English full-width logo uses the short tag and a lower band (14 to 34) than the other
    // one (12 to 36).
    add("default_full_en2.png", {140, 48}, 1, [=](QPainter &p) { wordmark(p, QRectF(0, 14, 140, 20), QStringLiteral("Live"), true, false, false); }, "logo");
}

void defineSettings()
{
    // Only @2x files, saved at 320×180 pixels.
    add("t34deskshow_normal@2x.png", {160, 90}, 2, desktopPicture({160, 90}, false));
    add("t34deskshow_full@2x.png", {160, 90}, 2, desktopPicture({160, 90}, true));

    const QColor layoutGrey(0x60, 0x62, 0x66);
    const auto panes = [](std::vector<QRectF> rects) {
        // The frame is the same for every layout; rects are the panes inside it, filled with the
        // glyph colour at alpha 150.
        return [rects](QPainter &p, const QColor &c) {
            p.setPen(stroke(c, 1.4));
            p.drawRoundedRect(QRectF(2.5, 4, 19, 16), 2, 2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(c.red(), c.green(), c.blue(), 150));
            for (const QRectF &r : rects)
                p.drawRoundedRect(r, 1, 1);
        };
    };
    // Two stacked panes, three columns, a wide and a narrow pane, and two equal halves.
    plainAnd2x("t35layout_horizontal", {36, 36}, glyphDraw({36, 36}, layoutGrey, panes({{5, 6.5, 14, 4.5}, {5, 13, 14, 4.5}})));
    plainAnd2x("t35layout_vertical", {36, 36}, glyphDraw({36, 36}, layoutGrey, panes({{5, 6.5, 3.6, 11}, {10.2, 6.5, 3.6, 11}, {15.4, 6.5, 3.6, 11}})));
    plainAnd2x("t35layout_leftright", {36, 36}, glyphDraw({36, 36}, layoutGrey, panes({{5, 6.5, 8.5, 11}, {15, 6.5, 4, 11}})));
    plainAnd2x("t35layout_leftrightshare", {36, 36}, glyphDraw({36, 36}, layoutGrey, panes({{5, 6.5, 6.2, 11}, {12.8, 6.5, 6.2, 11}})));

    const auto toggle = [](bool on) {
        return [on](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(on ? kAccent : QColor(0xDC, 0xDF, 0xE6));
            // An 18-high track with radius 9 has fully round ends. The knob's centre sits at x 25
            // when on and at x 11 when off.
            p.drawRoundedRect(QRectF(2, 3, 32, 18), 9, 9);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(on ? 25 : 11, 12), 7, 7);
        };
    };
    plain("t36setting_on", {36, 24}, toggle(true));
    plain("t36setting_off", {36, 24}, toggle(false));

    plain("t38addlang", {16, 16}, glyphDraw({16, 16}, kAccent, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 2.2));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
    }));
    const QColor rowGrey(0x60, 0x62, 0x66);
    // The arrows are given tail to head: up from y 20 to 4.5, down from 4 to 19.5.
    withDisabled("t38moveuplang", {16, 16}, rowGrey, [](QPainter &p, const QColor &c) { arrow(p, c, {12, 20}, {12, 4.5}, 5.5); });
    withDisabled("t38movedownlang", {16, 16}, rowGrey, [](QPainter &p, const QColor &c) { arrow(p, c, {12, 4}, {12, 19.5}, 5.5); });
    withDisabled("t38dellang", {16, 16}, rowGrey, [](QPainter &p, const QColor &c) { trash(p, c); });
    plain("t3arrowright", {14, 14}, glyphDraw({14, 14}, kMidGrey, [](QPainter &p, const QColor &c) { chevronDown(p, c, 2.2); }));
    const QColor toggleText(0x6B, 0x2C, 0xE6);
    // Thin stroked chevrons in the toggle's violet, 9×6, for a list that is closed and open.
    plain("t21dropdownarrow", {9, 6}, [=](QPainter &p) {
        p.setPen(stroke(toggleText, 1.3));
        p.drawPolyline(QPolygonF({{1, 1}, {4.5, 4.8}, {8, 1}}));
    });
    plain("t21dropuparrow", {9, 6}, [=](QPainter &p) {
        p.setPen(stroke(toggleText, 1.3));
        p.drawPolyline(QPolygonF({{1, 5}, {4.5, 1.2}, {8, 5}}));
    });
    // A solid grey triangle, not a stroke, in the same 9×6 size.
    plain("t45itemarrow", {9, 6}, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kMidGrey);
        p.drawPolygon(QPolygonF({{0.5, 0.5}, {8.5, 0.5}, {4.5, 5.5}}));
    });
    // Unchecked white, checked accent, checked with a larger corner radius of 8, and a pale
    // disabled box with no tick.
    plain("checkbox_un", {16, 16}, checkBox(Qt::white, QColor(0xC0, 0xC4, 0xCC), false));
    plain("checkbox", {16, 16}, checkBox(kAccent, kAccent, true));
    plain("checkbox2", {16, 16}, checkBox(kAccent, kAccent, true, 8));
    plain("checkbox_disable", {16, 16}, checkBox(QColor(0xF2, 0xF3, 0xF5), QColor(0xDC, 0xDF, 0xE6), false));
}

void defineDialogs()
{
    plain("t31toastinfo", {16, 16}, glyphDraw({16, 16}, Qt::white, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.drawLine(QPointF(12, 11), QPointF(12, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 7.3), 1.4, 1.4);
    }));
    // The disc takes the glyph colour and the mark is always white, so the same glyph serves the
    // red 16-pixel and the orange 26-pixel warning.
    const auto warning = [](QPainter &p, const QColor &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
        p.setPen(stroke(Qt::white, 2.4));
        p.drawLine(QPointF(12, 6.5), QPointF(12, 13.5));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 17.3), 1.5, 1.5);
    };
    plain("t19errorwarning", {16, 16}, glyphDraw({16, 16}, kError, warning));
    plain("t19errorwarning2", {26, 26}, glyphDraw({26, 26}, QColor(0xFF, 0x8A, 0x00), warning));

    // Copy and search exist only as @2x files, 32×32 pixels.
    add("t14filecopy@2x.png", {16, 16}, 2, glyphDraw({16, 16}, kMidGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        p.drawPolyline(QPolygonF({{4, 16}, {4, 4.5}, {5, 3.5}, {15, 3.5}}));
    }));
    add("t15search@2x.png", {16, 16}, 2, glyphDraw({16, 16}, kMidGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 2));
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
    }));
    const QColor infoGrey(0x90, 0x93, 0x99);
    plain("t17calendarline", {16, 16}, glyphDraw({16, 16}, infoGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        p.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
    }));
    plain("t18timeline", {16, 16}, glyphDraw({16, 16}, infoGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({{12, 7}, {12, 12}, {15.5, 14}}));
    }));
    plain("t18version", {16, 16}, glyphDraw({16, 16}, infoGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawPolygon(QPolygonF({{3.5, 3.5}, {12, 3.5}, {20.5, 12}, {12, 20.5}, {3.5, 12}}));
        p.drawEllipse(QPointF(8.2, 8.2), 1.4, 1.4);
    }));
    plain("t18logout", {16, 16}, glyphDraw({16, 16}, QColor(0x60, 0x62, 0x66), [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 2));
        // The arc starts at 125° and runs 290°, leaving a 70° gap centred on twelve o'clock, where
        // the vertical stroke of the power symbol goes.
        p.drawArc(QRectF(4, 5, 16, 16), 125 * 16, 290 * 16);
        p.drawLine(QPointF(12, 2.5), QPointF(12, 11));
    }));
    // Saved at scale 2 (64×28 pixels) under names ending in _2x.png, in red for new and grey for
    // the disabled state.
    add("t18version_new_2x.png", {32, 14}, 2, textPill({32, 14}, kError, Qt::white, QStringLiteral("NEW"), 9));
    add("t18version_new_dis_2x.png", {32, 14}, 2, textPill({32, 14}, kDisabled, Qt::white, QStringLiteral("NEW"), 9));
    plain("t40opendir", {16, 16}, glyphDraw({16, 16}, kMidGrey, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 1.8));
        p.drawPolygon(QPolygonF({{3, 6}, {3, 19.5}, {21, 19.5}, {21, 8.5}, {12, 8.5}, {10, 5.5}, {3.5, 5.5}}));
        p.drawLine(QPointF(3, 11.5), QPointF(21, 11.5));
    }));
    plain("t41itemchecked", {16, 16}, glyphDraw({16, 16}, kAccent, [](QPainter &p, const QColor &c) {
        p.setPen(stroke(c, 2.4));
        p.drawPolyline(QPolygonF({{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}));
    }));
    // Four bars at x 3 + 5·i, 6 to 18 high, all ending at y 21. The first lit bars take the colour
    // and the rest are pale: lit 3 colours three bars, lit 0 none.
    const auto levels = [](QPainter &p, const QColor &c, int lit) {
        const qreal heights[] = {6, 10, 14, 18};
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(i < lit ? c : QColor(0xDC, 0xDF, 0xE6));
            p.drawRoundedRect(QRectF(3 + i * 5, 21 - heights[i], 3, heights[i]), 1.5, 1.5);
        }
    };
    plain("t42audioinput_nosound", {16, 16}, glyphDraw({16, 16}, kMidGrey, [=](QPainter &p, const QColor &c) { levels(p, c, 0); }));
    plain("t42audioinput_sound", {16, 16}, glyphDraw({16, 16}, QColor(0x2E, 0xC4, 0x8A), [=](QPainter &p, const QColor &c) { levels(p, c, 3); }));
    plain("t43btnclose", {13, 13}, glyphDraw({13, 13}, QColor(0xA8, 0xAB, 0xB2), [](QPainter &p, const QColor &c) { cross(p, c, 6, 2.4); }));
    // A translucent black disc, then a white magnifier with a plus on top of it.
    plain("t44btnqrview", {24, 24}, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawEllipse(QRectF(0, 0, 24, 24));
        onGrid(p, 24, 24, Qt::white, [](QPainter &q, const QColor &c) {
            q.setPen(stroke(c, 1.7));
            q.drawEllipse(QPointF(10.5, 10.5), 5, 5);
            q.drawLine(QPointF(14.3, 14.3), QPointF(18, 18));
            q.drawLine(QPointF(8.3, 10.5), QPointF(12.7, 10.5));
            q.drawLine(QPointF(10.5, 8.3), QPointF(10.5, 12.7));
        });
    });
    // A large accent sparkle in the middle and a small light one at the top right.
    plain("t22decorate", {23, 23}, [](QPainter &p) {
        sparkle(p, kAccent, {11.5, 11.5}, 9.5);
        sparkle(p, kAccentLight, {19, 4.5}, 3.5);
    });
    // A rounded square with a diagonal violet gradient and a white star over it.
    plain("t30accuratetransed", {30, 30}, [](QPainter &p) {
        QLinearGradient g(0, 0, 30, 30);
        g.setColorAt(0, QColor(0x9B, 0x7B, 0xFF));
        g.setColorAt(1, kAccent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1, 1, 28, 28), 8, 8);
        p.setBrush(Qt::white);
        star(p, {15, 15.8}, 8, 3.6, 5);
    });
}

QImage render(const Job &job)
{
    // toSize rounds the scaled size to whole pixels.
    const QSize pixels = (job.logical * job.scale).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A transparent start, so anything the drawing leaves untouched stays clear in the PNG.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The scale is applied before drawing, so every Draw works in logical pixels and the @2x files
    // come out sharp instead of enlarged.
    p.scale(job.scale, job.scale);
    job.draw(p);
    // Ends painting before the image is returned and saved.
    p.end();
    return image;
}

bool writeQrc(const QString &path, const QStringList &files)
{
    QFile f(path);
    // Truncate replaces any earlier images.qrc; if the file can't be opened, the caller reports
    // it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    out << "<!-- Written by tools/genimages: every image of the program, as :/resources/images/<file>. -->\n";
    out << "<RCC>\n  <qresource prefix=\"/resources\">\n";
    for (const QString &file : files)
        out << "    <file>images/" << file << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
    return true;
}

// Every image side by side on a chequered ground, doubled, with its name.
QImage contactSheet(const std::vector<std::pair<QString, QImage>> &images)
{
    const int cellW = 200, cellH = 120, columns = 8;
    // Rounds up: 17 images in 8 columns need (17 + 7) / 8 = 3 rows.
    const int rows = int(images.size() + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < images.size(); ++i) {
        // Fills row by row: image 9 lands in column 1 of row 1, at 200,120.
        const QRect cell(int(i % columns) * cellW, int(i / columns) * cellH, cellW, cellH);
        // Leaves a 6-pixel margin and 22 pixels at the bottom for the name, so the area is 188×92.
        const QRect area = cell.adjusted(6, 6, -6, -22);
        // Left half light, right half dark: icons for the subtitle windows are light.
        p.fillRect(QRect(area.topLeft(), QSize(area.width() / 2, area.height())), QColor(238, 238, 242));
        // Takes the rest of the width, so the two halves still cover the whole area when its width
        // is odd.
        p.fillRect(QRect(area.left() + area.width() / 2, area.top(), area.width() - area.width() / 2, area.height()),
                   QColor(40, 40, 48));
        QImage img = images[i].second;
        const bool small = img.width() <= 48 && img.height() <= 48;
        // Images of at most 48×48 are doubled: 22×22 becomes 44×44.
        if (small)
            img = img.scaled(img.size() * 2);
        const QSize half(area.width() / 2 - 4, area.height() - 4);
        // Then anything larger than half the area (90×88) is shrunk to fit, keeping its aspect: a
        // doubled 48×48 image becomes 88×88.
        if (img.width() > half.width() || img.height() > half.height())
            img = img.scaled(half, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        for (int side = 0; side < 2; ++side) {
            // The same image is centred once in the light half and once in the dark half, a
            // quarter and three quarters across.
            const QPoint centre(area.left() + area.width() / 4 + side * area.width() / 2, area.center().y());
            p.drawImage(centre - QPoint(img.width() / 2, img.height() / 2), img);
        }
        p.setPen(Qt::black);
        p.setFont(font(10));
        p.drawText(QRect(cell.left(), cell.bottom() - 20, cellW, 18), Qt::AlignCenter, images[i].first);
    }
    return sheet;
}

} // namespace

int main(int argc, char *argv[])
{
    // It only paints into images: no display needed, also for --help.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QGuiApplication has to exist before any font or text painting.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Draws every built-in image of the program into RESOURCES_DIR/images, "
                                     "RESOURCES_DIR/logo and RESOURCES_DIR/images.qrc.");
    parser.addHelpOption();
    parser.addPositionalArgument("RESOURCES_DIR", "the resources folder to write into");
    const QCommandLineOption sheetOption("sheet", "also write a contact sheet of every image to FILE", "FILE");
    parser.addOption(sheetOption);
    // Unknown options and --help end the program here (with a message, or the usage).
    parser.process(app);
    // Exactly one folder; with none or more, the usage goes to stderr and the exit code is 2.
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "genimages: give exactly one RESOURCES_DIR\n\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    // A relative folder is taken from the current directory.
    const QString root = parser.positionalArguments().first();
    const QString sheetPath = parser.value(sheetOption);

    // The order of these calls sets the order of g_jobs, which is the order in which files are
    // written and in which the contact sheet shows them.
    defineTitleBarAndLogIn();
    defineMeetingPage();
    defineOverlay();
    defineSettings();
    defineDialogs();
    // The desktop's icon of the installed program (its .desktop entry), under the XDG icon theme's sizes.
    for (int size : {48, 128, 256})
        add(QString("varnolt_%1.png").arg(size), {qreal(size), qreal(size)}, 1, [size](QPainter &p) {
            // The margin is a sixteenth of the side: at 48 the mark fills 3 to 45, at 256 it fills
            // 16 to 240.
            const qreal m = size / 16.0;
            mark(p, QRectF(m, m, size - 2 * m, size - 2 * m));
        }, "icons");

    QDir images(root + "/images");
    QDir logos(root + "/logo");
    QDir icons(root + "/icons");
    // mkpath(".") creates each folder together with any missing parents; the first failure stops
    // the run with exit code 1 before anything is drawn.
    if (!images.mkpath(".") || !logos.mkpath(".") || !icons.mkpath(".")) {
        std::fprintf(stderr, "genimages: cannot make the output folders under %s\n", qPrintable(root));
        return 1;
    }
    // Only the images folder is cleared, so a name that has left the job list leaves no PNG behind
    // there; logo and icons keep any older files.
    for (const QString &old : images.entryList({"*.png"}, QDir::Files))
        images.remove(old);

    QStringList qrcFiles;
    std::vector<std::pair<QString, QImage>> drawn;
    for (const Job &job : g_jobs) {
        const QImage image = render(job);
        const QString path = root + "/" + job.folder + "/" + job.file;
        // The first file that can't be saved stops the run with exit code 1; the files saved
        // before it stay, and images.qrc is not written.
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "genimages: cannot write %s\n", qPrintable(path));
            return 1;
        }
        // Only files under images go into the qrc; logo and icons files are written to disk only.
        if (job.folder == "images")
            qrcFiles << job.file;
        // Every image, whatever its folder, is kept for the contact sheet.
        drawn.emplace_back(job.file, image);
    }
    // Sorted, so the qrc lists files by name and not in drawing order.
    qrcFiles.sort();
    if (!writeQrc(root + "/images.qrc", qrcFiles)) {
        std::fprintf(stderr, "genimages: cannot write %s/images.qrc\n", qPrintable(root));
        return 1;
    }
    if (!sheetPath.isEmpty()) {
        // The sheet's folder is created first, so --sheet may point into a folder that doesn't
        // exist yet.
        QDir().mkpath(QFileInfo(sheetPath).absolutePath());
        contactSheet(drawn).save(sheetPath, "PNG");
    }
    // The count covers the jobs in every folder, including logo and icons.
    std::printf("genimages: %d images under %s\n", int(g_jobs.size()), qPrintable(root));
    return 0;
}
