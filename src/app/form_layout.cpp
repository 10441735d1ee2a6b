// The window's layout: the window, its six pages, the decoration (labels,
// group boxes, the rule), a widget for every control of field_presentation,
// the event log, the busy indicator and the timers. Positions are absolute,
// as the window has a fixed size.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include "app/busy_spinner.h"
#include "app/event_log_view.h"
#include "app/field_widgets.h"
#include "app/form_setting.h"
#include "app/timings.h"

using limer::pages::Page;

namespace {

constexpr int kEditHeight = 21;  // the row a label lines up with
constexpr int kLabelHeight = 17;

// What the pages hold besides their fields and the fields' own labels.
struct Decoration {
    enum Kind {
        Label,  // top at y
        RowLabel,  // lined up with an edit box whose top is y
        CentredLabel,  // a column heading
        GroupBox,  // its caption is its title; height h
        Rule,  // a horizontal line
    };
    Kind kind;
    Page page;
    Group group;  // the group box it sits in, or Group::Page
    const char* objectName;
    const char* caption;
    int x, y, width, height = 0;
    Group holds = Group::Page;  // a group box: the fields that sit in it
};

using D = Decoration;
using P = Page;
using G = Group;

// Group boxes come before what they hold.
const Decoration kDecoration[] = {
    {D::GroupBox, P::Logger, G::Page, "GroupBox1", " Записывать в память ", 16, 52, 236, 108, G::Channels},
    {D::GroupBox, P::Logger, G::Page, "GroupBox2", " Настройки для внутренних часов ", 272, 8, 340, 92, G::Clock},
    {D::GroupBox, P::Logger, G::Page, "GroupBox5", " Критические уровни ", 272, 108, 340, 108, G::Levels},
    {D::CentredLabel, P::Logger, G::Levels, "LabelLimitMin", "мин.", 110, 24, 80},
    {D::CentredLabel, P::Logger, G::Levels, "LabelLimitMax", "макс.", 200, 24, 80},
    {D::RowLabel, P::Logger, G::Levels, "LabelLimitTemp", "Температура:", 14, 46, 92},
    {D::RowLabel, P::Logger, G::Levels, "LabelLimitHumi", "Влажность:", 14, 74, 92},

    {D::Rule, P::WiFi, G::Page, "WiFiSeparator", "", 16, 48, 596, 2},
    {D::Label, P::Temperature, G::Page, "Label25", "Коэффициенты:", 16, 90, 120},
    {D::Label, P::Humidity, G::Page, "Label36", "Коэффициенты:", 16, 90, 120},
};

// The pages in the order of their tabs, with their captions.
struct Sheet {
    Page page;
    const char* objectName;
    const char* caption;
};
const Sheet kSheets[] = {
    {Page::Logger, "TabSheet1", "Регистратор данных"},
    {Page::WiFi, "TabSheet2", "Wi-Fi"},
    {Page::General, "TabSheet3", "Обшие"},
    {Page::Temperature, "TabSheet4", "Температура"},
    {Page::Humidity, "TabSheet5", "Влажность"},
    {Page::Pressure, "TabSheet6", "Давление"},
};

QWidget* BuildDecoration(const Decoration& d, QWidget* box)
{
    const QString caption = QString::fromUtf8(d.caption);
    switch (d.kind) {
    case D::Label:
    case D::CentredLabel:
    case D::RowLabel: {
        const int y = d.kind == D::RowLabel ? d.y + (kEditHeight - kLabelHeight) / 2 : d.y;
        auto* label = MakeNamedWidget<QLabel>(box, d.objectName, QRect(d.x, y, d.width, kLabelHeight));
        label->setText(caption);
        if (d.kind == D::CentredLabel)
            label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        return label;
    }
    case D::GroupBox: {
        auto* group = MakeNamedWidget<QGroupBox>(box, d.objectName, QRect(d.x, d.y, d.width, d.height));
        group->setTitle(caption);
        return group;
    }
    case D::Rule: {
        auto* rule = MakeNamedWidget<QFrame>(box, d.objectName, QRect(d.x, d.y, d.width, d.height));
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        return rule;
    }
    }
    return nullptr;
}

// Tahoma 8 pt where installed, else a sans-serif of about its metrics.
QFont FormFont()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(11);
        return f;
    }
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

// Rows of one fixed height: the style's item padding would leave room for
// fewer lines than the event log is meant to show.
constexpr int kSmallestLogFontPixels = 6;

}  // namespace

void TFormSetting::buildForm()
{
    setObjectName(QStringLiteral("FormSetting"));
    setWindowTitle(QStringLiteral(" ЛИМЕР USB Конфигуратор v.1.0."));
    setFixedSize(648, 414);
    setFont(FormFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    pageTabs = MakeNamedWidget<QTabWidget>(this, "PageControl", QRect(8, 4, 633, 337));
    std::array<QWidget*, std::size(kSheets)> sheets{};
    for (const Sheet& sheet : kSheets) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(sheet.objectName));
        page->setAutoFillBackground(true);
        pageTabs->addTab(page, QString::fromUtf8(sheet.caption));
        sheets[static_cast<std::size_t>(sheet.page)] = page;
    }
    loggerPage = sheets[static_cast<std::size_t>(Page::Logger)];
    wifiPage = sheets[static_cast<std::size_t>(Page::WiFi)];
    generalPage = sheets[static_cast<std::size_t>(Page::General)];
    temperaturePage = sheets[static_cast<std::size_t>(Page::Temperature)];
    humidityPage = sheets[static_cast<std::size_t>(Page::Humidity)];
    pressurePage = sheets[static_cast<std::size_t>(Page::Pressure)];

    // The data logger page's group boxes hold some of its fields.
    std::array<QWidget*, 4> groups{};
    for (const Decoration& d : kDecoration) {
        QWidget* box = d.group == Group::Page ? sheets[static_cast<std::size_t>(d.page)]
                                              : groups[static_cast<std::size_t>(d.group)];
        QWidget* w = BuildDecoration(d, box);
        if (d.kind == D::GroupBox)
            groups[static_cast<std::size_t>(d.holds)] = w;
    }
    // The fields in the order of their pages' rows: the order of the tab key.
    for (const Sheet& sheet : kSheets) {
        for (const Control& row : PageControls(sheet.page)) {
            QWidget* box = row.place.group == Group::Page ? sheets[static_cast<std::size_t>(sheet.page)]
                                                          : groups[static_cast<std::size_t>(row.place.group)];
            if (row.label.objectName) {
                BuildDecoration({D::RowLabel, sheet.page, row.place.group, row.label.objectName, row.label.caption,
                                 row.label.x, row.place.y, row.label.width},
                                box);
            }
            controls_[DeviceControlIndex(row)] = MakeFieldWidget(row, box);
        }
    }

    eventLogList = MakeNamedWidget<EventLogView>(this, "ListBox1", QRect(8, 347, 632, 60));
    eventLogList->installEventFilter(this);  // a new font fits its rows again
    fitEventLogRows();

    busyPanel = MakeNamedWidget<QFrame>(this, "PanelLoadGIF", rect());
    busyPanel->setFrameShape(QFrame::NoFrame);
    busyPanel->setAutoFillBackground(true);
    busyPanel->hide();
    busySpinner = new BusySpinner(busyPanel);
    busySpinner->setObjectName(QStringLiteral("ImageLoadGIF"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(timings::kFirstDiscovery);
    Timer1->setSingleShot(true);
    TimerDateTime = new QTimer(this);
    TimerDateTime->setObjectName(QStringLiteral("TimerDateTime"));
    TimerDateTime->setInterval(timings::kClockFollowInterval);
    TimerLoadGIF = new QTimer(this);
    TimerLoadGIF->setObjectName(QStringLiteral("TimerLoadGIF"));
    TimerLoadGIF->setInterval(timings::kBusyTick);
    // A coarse timer may tick up to 5 % early or late: nothing may reach the
    // instrument before the full 5 s, and the erase's three ticks must end
    // its busy state 15 s after the click.
    TimerLoadGIF->setTimerType(Qt::PreciseTimer);
}

void TFormSetting::fitEventLogRows()
{
    const int room = eventLogList->contentsRect().height();
    QFont font = eventLogList->font();
    int pixels = QFontInfo(font).pixelSize();
    while (QFontMetrics(font).height() * kEventLogLines > room && pixels > kSmallestLogFontPixels)
        font.setPixelSize(--pixels);
    if (font != eventLogList->font())
        eventLogList->setFont(font);  // its rows take the font's line height
}
