// Every caption of every page readable under the desktop's palette: the
// window is drawn as the operator sees it, and each label's, check box's,
// group box title's and tab's text is measured against the background it is
// painted on (WCAG contrast ratio, 4.5:1 for normal text).
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

// WCAG 2 relative luminance and contrast ratio.
double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Measured {
    QRgb background = 0;
    QRgb text = 0;
    double ratio = 1;
};

// Within a rectangle of the drawn window: the background is its most
// frequent colour, the text the colour that stands out most from it (the
// full stroke of a glyph, not its smoothed edge).
Measured Measure(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> count;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++count[image.pixel(x, y) | 0xff000000u];
    Measured m;
    int most = 0;
    for (const auto& [colour, n] : count)
        if (n > most)
            most = n, m.background = colour;
    m.text = m.background;  // until a colour stands out: no text to see
    for (const auto& [colour, n] : count) {
        if (const double ratio = Contrast(colour, m.background); ratio > m.ratio)
            m.ratio = ratio, m.text = colour;
    }
    return m;
}

// Where a caption's text is drawn, in the window's coordinates.
std::vector<std::pair<QString, QRect>> Captions(QWidget* window, QWidget* page)
{
    std::vector<std::pair<QString, QRect>> out;
    auto place = [window](QWidget* w, const QRect& r) { return QRect(w->mapTo(window, r.topLeft()), r.size()); };
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().trimmed().isEmpty())
            out.emplace_back(label->objectName() + QStringLiteral(" \"") + label->text() + u'"',
                             place(label, label->contentsRect()));
    }
    for (QCheckBox* box : page->findChildren<QCheckBox*>()) {
        if (!box->isVisible())
            continue;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        out.emplace_back(box->objectName() + QStringLiteral(" \"") + box->text() + u'"', place(box, text));
    }
    for (QGroupBox* group : page->findChildren<QGroupBox*>()) {
        if (!group->isVisible())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        out.emplace_back(group->objectName() + QStringLiteral(" \"") + group->title() + u'"', place(group, title));
    }
    return out;
}

// The light palette of a desktop without a theme of its own.
QPalette LightPalette()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// A dark desktop: qt6ct's "darker" colour scheme.
QPalette DarkPalette()
{
    // clang-format off
    const std::pair<QPalette::ColorRole, const char*> colours[] = {
        {QPalette::WindowText, "#ffffff"}, {QPalette::Button, "#424245"}, {QPalette::Light, "#979797"},
        {QPalette::Midlight, "#5e5c5b"}, {QPalette::Dark, "#302f2e"}, {QPalette::Mid, "#4a4947"},
        {QPalette::Text, "#ffffff"}, {QPalette::BrightText, "#ffffff"}, {QPalette::ButtonText, "#ffffff"},
        {QPalette::Base, "#3d3d3d"}, {QPalette::Window, "#222020"}, {QPalette::Shadow, "#e7e4e0"},
        {QPalette::Highlight, "#12608a"}, {QPalette::HighlightedText, "#f9f9f9"}, {QPalette::Link, "#0986d3"},
        {QPalette::LinkVisited, "#a70b06"}, {QPalette::AlternateBase, "#5c5b5a"},
        {QPalette::ToolTipBase, "#3f3f36"}, {QPalette::ToolTipText, "#ffffff"},
    };
    // clang-format on
    QPalette p;
    for (const auto& [role, colour] : colours)
        p.setColor(role, QColor(QString::fromLatin1(colour)));
    return p;
}

struct PaletteCase {
    const char* name;
    std::function<QPalette()> palette;
};

const PaletteCase kPalettes[] = {
    {"light", LightPalette},
    {"dark", DarkPalette},
};

class PaletteContrast : public AppFixture {
protected:
    void TearDown() override
    {
        AppFixture::TearDown();
        QApplication::setPalette(QPalette());
    }
};

TEST_F(PaletteContrast, EveryCaptionStandsOutFromItsBackground)
{
    for (const PaletteCase& p : kPalettes) {
        SCOPED_TRACE(p.name);
        QApplication::setPalette(p.palette());
        startWindow(U"18000001");  // a series 24 instrument: every control enabled
        tick();
        window_->toggleServicePages();  // every page shown
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QTabWidget* tabs = this->tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            ASSERT_TRUE(tabs->isTabVisible(i));
            tabs->setCurrentIndex(i);
            const QImage drawn = window_->grab().toImage();
            int measured = 0;
            for (const auto& [what, area] : Captions(window_.get(), tabs->widget(i))) {
                const Measured m = Measure(drawn, area);
                EXPECT_GE(m.ratio, 4.5) << tabs->tabText(i).toStdString() << ": " << what.toStdString() << ", text "
                                        << QColor(m.text).name().toStdString() << " on "
                                        << QColor(m.background).name().toStdString();
                ++measured;
            }
            const QRect tab = tabs->tabBar()->tabRect(i);
            const Measured m = Measure(drawn, QRect(tabs->tabBar()->mapTo(window_.get(), tab.topLeft()), tab.size()));
            EXPECT_GE(m.ratio, 4.5) << "tab " << tabs->tabText(i).toStdString();
            EXPECT_GT(measured, 0) << tabs->tabText(i).toStdString() << ": no caption found to measure";
        }
        window_.reset();
    }
}

}  // namespace
