// The form description: the window, its pages and every control with its
// name, caption and place. Positions are absolute, as the window has a fixed
// size.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <initializer_list>

#include "app/address_edit.h"
#include "app/busy_spinner.h"
#include "app/form_setting.h"
#include "app/typing_length.h"
#include "pages/interval_list.h"

namespace {

constexpr int kEditHeight = 21;
constexpr int kButtonHeight = 25;
constexpr int kComboHeight = 22;
constexpr int kLabelHeight = 17;
constexpr int kButtonRowY = 252;  // bottom row of page buttons

template <class W>
W* Make(QWidget* parent, const char* name, QRect geometry)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, int width = 100)
{
    auto* l = Make<QLabel>(parent, name, QRect(x, y, width, kLabelHeight));
    l->setText(text);
    return l;
}

// A label placed to line up with an edit box whose top is editY.
QLabel* RowLabel(QWidget* parent, const char* name, const QString& text, int x, int editY, int width = 100)
{
    return Label(parent, name, text, x, editY + (kEditHeight - kLabelHeight) / 2, width);
}

QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int width)
{
    return Make<QLineEdit>(parent, name, QRect(x, y, width, kEditHeight));
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int width)
{
    auto* b = Make<QPushButton>(parent, name, QRect(x, y - (kButtonHeight - kEditHeight) / 2, width, kButtonHeight));
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

QComboBox* Combo(QWidget* parent, const char* name, int x, int y, int width, const QStringList& items)
{
    auto* c = Make<QComboBox>(parent, name, QRect(x, y, width, kComboHeight));
    c->setEditable(false);
    c->addItems(items);
    c->setMaxVisibleItems(items.size());
    return c;
}

QStringList IntervalTexts(std::span<const limer::pages::IntervalEntry> list)
{
    QStringList texts;
    for (const auto& entry : list)
        texts << QString::fromUtf8(entry.text);
    return texts;
}

QWidget* Sheet(QTabWidget* tabs, const char* name, const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tabs->addTab(page, caption);
    return page;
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
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setRowHeight(int height)
    {
        if (height == rowHeight_)
            return;
        rowHeight_ = height;
        emit sizeHintChanged(QModelIndex());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (rowHeight_ > 0)
            size.setHeight(rowHeight_);
        return size;
    }

private:
    int rowHeight_ = 0;
};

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

    PageControl = Make<QTabWidget>(this, "PageControl", QRect(8, 4, 633, 337));
    TabSheet1 = Sheet(PageControl, "TabSheet1", QStringLiteral("Регистратор данных"));
    TabSheet2 = Sheet(PageControl, "TabSheet2", QStringLiteral("Wi-Fi"));
    TabSheet3 = Sheet(PageControl, "TabSheet3", QStringLiteral("Обшие"));
    TabSheet4 = Sheet(PageControl, "TabSheet4", QStringLiteral("Температура"));
    TabSheet5 = Sheet(PageControl, "TabSheet5", QStringLiteral("Влажность"));
    TabSheet6 = Sheet(PageControl, "TabSheet6", QStringLiteral("Давление"));
    for (QWidget* page : {TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet5, TabSheet6})
        page->setAutoFillBackground(true);

    buildLoggerPage();
    buildWiFiPage();
    buildGeneralPage();
    buildTemperaturePage();
    buildHumidityPage();
    buildPressurePage();

    ListBox1 = Make<QListWidget>(this, "ListBox1", QRect(8, 347, 632, 60));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setItemDelegate(new FixedRowDelegate(ListBox1));
    ListBox1->installEventFilter(this);  // a new font fits its rows again
    fitEventLogRows();

    PanelLoadGIF = Make<QFrame>(this, "PanelLoadGIF", rect());
    PanelLoadGIF->setFrameShape(QFrame::NoFrame);
    PanelLoadGIF->setAutoFillBackground(true);
    PanelLoadGIF->hide();
    ImageLoadGIF = new BusySpinner(PanelLoadGIF);
    ImageLoadGIF->setObjectName(QStringLiteral("ImageLoadGIF"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    TimerDateTime = new QTimer(this);
    TimerDateTime->setObjectName(QStringLiteral("TimerDateTime"));
    TimerDateTime->setInterval(1000);
    TimerLoadGIF = new QTimer(this);
    TimerLoadGIF->setObjectName(QStringLiteral("TimerLoadGIF"));
    TimerLoadGIF->setInterval(5000);
    // A coarse timer may tick 5 % late: the erase's three ticks must end
    // its busy state 15 s after the click.
    TimerLoadGIF->setTimerType(Qt::PreciseTimer);
}

void TFormSetting::buildLoggerPage()
{
    QWidget* p = TabSheet1;
    LabelInterval = RowLabel(p, "LabelInterval", QStringLiteral("Интервал записи"), 16, 16, 104);
    ComboBoxLogInterval = Combo(p, "ComboBoxLogInterval", 124, 16, 128, IntervalTexts(limer::pages::LogIntervalEntries()));

    GroupBox1 = Make<QGroupBox>(p, "GroupBox1", QRect(16, 52, 236, 108));
    GroupBox1->setTitle(QStringLiteral(" Записывать в память "));
    CheckBoxTemperatureLog = Make<QCheckBox>(GroupBox1, "CheckBoxTemperatureLog", QRect(14, 26, 200, 20));
    CheckBoxTemperatureLog->setText(QStringLiteral("Температура"));
    CheckBoxHumidityLog = Make<QCheckBox>(GroupBox1, "CheckBoxHumidityLog", QRect(14, 52, 200, 20));
    CheckBoxHumidityLog->setText(QStringLiteral("Влажность"));
    CheckBoxPressureLog = Make<QCheckBox>(GroupBox1, "CheckBoxPressureLog", QRect(14, 78, 200, 20));
    CheckBoxPressureLog->setText(QStringLiteral("Давление"));

    GroupBox2 = Make<QGroupBox>(p, "GroupBox2", QRect(272, 8, 340, 92));
    GroupBox2->setTitle(QStringLiteral(" Настройки для внутренних часов "));
    LabelTime = RowLabel(GroupBox2, "LabelTime", QStringLiteral("Время"), 14, 28, 60);
    TimePickerRTC = Make<QTimeEdit>(GroupBox2, "TimePickerRTC", QRect(80, 28, 110, kComboHeight));
    TimePickerRTC->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    LabelDate = RowLabel(GroupBox2, "LabelDate", QStringLiteral("Дата"), 14, 58, 60);
    DatePickerRTC = Make<QDateEdit>(GroupBox2, "DatePickerRTC", QRect(80, 58, 110, kComboHeight));
    DatePickerRTC->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DatePickerRTC->setCalendarPopup(true);

    GroupBox5 = Make<QGroupBox>(p, "GroupBox5", QRect(272, 108, 340, 108));
    GroupBox5->setTitle(QStringLiteral(" Критические уровни "));
    auto* minHeader = Label(GroupBox5, "LabelLimitMin", QStringLiteral("мин."), 110, 24, 80);
    auto* maxHeader = Label(GroupBox5, "LabelLimitMax", QStringLiteral("макс."), 200, 24, 80);
    minHeader->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    maxHeader->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    RowLabel(GroupBox5, "LabelLimitTemp", QStringLiteral("Температура:"), 14, 46, 92);
    EditTLimitMin = Edit(GroupBox5, "EditTLimitMin", 110, 46, 80);
    EditTLimitMax = Edit(GroupBox5, "EditTLimitMax", 200, 46, 80);
    RowLabel(GroupBox5, "LabelLimitHumi", QStringLiteral("Влажность:"), 14, 74, 92);
    EditRHLimitMin = Edit(GroupBox5, "EditRHLimitMin", 110, 74, 80);
    EditRHLimitMax = Edit(GroupBox5, "EditRHLimitMax", 200, 74, 80);

    ButtonLogMemErase = Button(p, "ButtonLogMemErase", QStringLiteral("Очистить память"), 16, kButtonRowY, 130);
    ButtonLogDefault = Button(p, "ButtonLogDefault", QStringLiteral("По умолчанию"), 302, kButtonRowY, 100);
    ButtonLogReadAll = Button(p, "ButtonLogReadAll", QStringLiteral("Прочитать"), 407, kButtonRowY, 100);
    ButtonLogWriteAll = Button(p, "ButtonLogWriteAll", QStringLiteral("Сохранить"), 512, kButtonRowY, 100);
}

void TFormSetting::buildWiFiPage()
{
    QWidget* p = TabSheet2;
    constexpr int labelX = 16;
    constexpr int editX = 112;
    RowLabel(p, "LabelDeviceName", QStringLiteral("Имя"), labelX, 16, 90);
    EditDeviceName = Edit(p, "EditDeviceName", editX, 16, 200);
    RowLabel(p, "LabelWiFiInterval", QStringLiteral("Интервал опроса"), 350, 16, 110);
    ComboBoxWiFiInterval = Combo(p, "ComboBoxWiFiInterval", 462, 16, 150, IntervalTexts(limer::pages::WiFiIntervalEntries()));

    auto* rule = Make<QFrame>(p, "WiFiSeparator", QRect(16, 48, 596, 2));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    constexpr int top = 62;
    constexpr int step = 30;
    RowLabel(p, "LabelNetName", QStringLiteral("Имя"), labelX, top, 90);
    EditNetName = Edit(p, "EditNetName", editX, top, 200);
    RowLabel(p, "LabelPassw", QStringLiteral("Пароль"), labelX, top + step, 90);
    EditPassw = Edit(p, "EditPassw", editX, top + step, 200);
    RowLabel(p, "LabelIPAddr", QStringLiteral("IP адрес"), labelX, top + 2 * step, 90);
    MaskEditIPAddr = Make<AddressEdit>(p, "MaskEditIPAddr", QRect(editX, top + 2 * step, 120, kEditHeight));
    RowLabel(p, "LabelMask", QStringLiteral("Маска"), labelX, top + 3 * step, 90);
    MaskEditMask = Make<AddressEdit>(p, "MaskEditMask", QRect(editX, top + 3 * step, 120, kEditHeight));
    RowLabel(p, "LabelGateway", QStringLiteral("Шлюз"), labelX, top + 4 * step, 90);
    MaskEditGateway = Make<AddressEdit>(p, "MaskEditGateway", QRect(editX, top + 4 * step, 120, kEditHeight));
    RowLabel(p, "LabelPort", QStringLiteral("Порт"), labelX, top + 5 * step, 90);
    EditPort = Edit(p, "EditPort", editX, top + 5 * step, 60);

    EditDeviceName->setMaxLength(32);
    EditNetName->setMaxLength(32);
    EditPassw->setMaxLength(32);
    EditPassw->setEchoMode(QLineEdit::Password);
    // Five characters may be typed, enough for every port up to 65535. A port
    // read back shows whole whatever its length, so that the save's check
    // sees, and refuses, what the instrument holds instead of a cut value.
    new TypingLengthLimit(EditPort, 5);

    ButtonWiFiDefault = Button(p, "ButtonWiFiDefault", QStringLiteral("По умолчанию"), 302, kButtonRowY, 100);
    ButtonWiFiReadAll = Button(p, "ButtonWiFiReadAll", QStringLiteral("Прочитать"), 407, kButtonRowY, 100);
    ButtonWiFiWriteAll = Button(p, "ButtonWiFiWriteAll", QStringLiteral("Сохранить"), 512, kButtonRowY, 100);
}

void TFormSetting::buildGeneralPage()
{
    QWidget* p = TabSheet3;
    Label16 = RowLabel(p, "Label16", QStringLiteral("Номер прибора"), 16, 16, 100);
    EditDeviceNumber = Edit(p, "EditDeviceNumber", 120, 16, 110);
    ButtonDeviceNumberRead = Button(p, "ButtonDeviceNumberRead", QStringLiteral("Прочитать"), 240, 16, 90);
    ButtonDeviceNumberWrite = Button(p, "ButtonDeviceNumberWrite", QStringLiteral("Записать"), 336, 16, 90);
    ButtonDeviceInit = Button(p, "ButtonDeviceInit", QStringLiteral("Инициализировать"), 16, 56, 130);
    ButtonNumRecord = Button(p, "ButtonNumRecord", QStringLiteral("Button1"), 16, kButtonRowY, 75);
}

namespace {

// One calibration row: label, field and its read and write buttons.
struct CalibrationRow {
    QLabel*& label;
    const char* labelName;
    QLineEdit*& edit;
    const char* editName;
    QPushButton*& read;
    const char* readName;
    QPushButton*& write;
    const char* writeName;
};

constexpr int kCalEditX = 112;
constexpr int kCalEditWidth = 110;

void BuildCalibrationRow(QWidget* page, const CalibrationRow& row, const QString& caption, int y)
{
    row.label = RowLabel(page, row.labelName, caption, 16, y, 92);
    row.edit = Edit(page, row.editName, kCalEditX, y, kCalEditWidth);
    row.read = Button(page, row.readName, QStringLiteral("Чтение"), kCalEditX + kCalEditWidth + 10, y, 80);
    row.write = Button(page, row.writeName, QStringLiteral("Запись"), kCalEditX + kCalEditWidth + 96, y, 80);
}

// One coefficient: label and field, read and written only with the whole page.
struct CoefficientRow {
    QLabel*& label;
    const char* labelName;
    QString caption;
    QLineEdit*& edit;
    const char* editName;
};

constexpr int kCoeffTop = 114;
constexpr int kCoeffStep = 30;

void BuildCoefficientColumn(QWidget* page, std::initializer_list<CoefficientRow> rows, int labelX, int labelWidth,
                            int editX)
{
    int y = kCoeffTop;
    for (const CoefficientRow& row : rows) {
        row.label = RowLabel(page, row.labelName, row.caption, labelX, y, labelWidth);
        row.edit = Edit(page, row.editName, editX, y, kCalEditWidth);
        y += kCoeffStep;
    }
}

}  // namespace

void TFormSetting::buildTemperaturePage()
{
    QWidget* p = TabSheet4;
    BuildCalibrationRow(p, {Label19, "Label19", EditTempOffset, "EditTempOffset", ButtonTempOffsetRead,
                            "ButtonTempOffsetRead", ButtonTempOffsetWrite, "ButtonTempOffsetWrite"},
                        QStringLiteral("Смещение"), 16);
    BuildCalibrationRow(p, {Label20, "Label20", EditTempSlope, "EditTempSlope", ButtonTempSlopeRead,
                            "ButtonTempSlopeRead", ButtonTempSlopeWrite, "ButtonTempSlopeWrite"},
                        QStringLiteral("Усиление"), 48);
    Label25 = Label(p, "Label25", QStringLiteral("Коэффициенты:"), 16, 90, 120);
    BuildCoefficientColumn(p,
                           {
                               {Label21, "Label21", QStringLiteral("А1"), EditTempCoeffA1, "EditTempCoeffA1"},
                               {Label22, "Label22", QStringLiteral("В1"), EditTempCoeffB1, "EditTempCoeffB1"},
                               {Label23, "Label23", QStringLiteral("С1"), EditTempCoeffC1, "EditTempCoeffC1"},
                               {Label24, "Label24", QStringLiteral("Alfa1"), EditTempCoeffAlfa1, "EditTempCoeffAlfa1"},
                           },
                           16, 92, kCalEditX);

    ButtonTempDefault = Button(p, "ButtonTempDefault", QStringLiteral("По умолчанию"), 302, kButtonRowY, 100);
    ButtonTempReadAll = Button(p, "ButtonTempReadAll", QStringLiteral("Прочитать"), 407, kButtonRowY, 100);
    ButtonTempWriteAll = Button(p, "ButtonTempWriteAll", QStringLiteral("Записать"), 512, kButtonRowY, 100);
}

void TFormSetting::buildHumidityPage()
{
    QWidget* p = TabSheet5;
    BuildCalibrationRow(p, {Label26, "Label26", EditHumiOffset, "EditHumiOffset", ButtonHumiOffsetRead,
                            "ButtonHumiOffsetRead", ButtonHumiOffsetWrite, "ButtonHumiOffsetWrite"},
                        QStringLiteral("Смещение"), 16);
    BuildCalibrationRow(p, {Label27, "Label27", EditHumiSlope, "EditHumiSlope", ButtonHumiSlopeRead,
                            "ButtonHumiSlopeRead", ButtonHumiSlopeWrite, "ButtonHumiSlopeWrite"},
                        QStringLiteral("Усиление"), 48);
    Label36 = Label(p, "Label36", QStringLiteral("Коэффициенты:"), 16, 90, 120);
    BuildCoefficientColumn(p,
                           {
                               {Label28, "Label28", QStringLiteral("A1"), EditHumiCoeffA1, "EditHumiCoeffA1"},
                               {Label29, "Label29", QStringLiteral("B1"), EditHumiCoeffB1, "EditHumiCoeffB1"},
                               {Label30, "Label30", QStringLiteral("C1"), EditHumiCoeffC1, "EditHumiCoeffC1"},
                               {Label31, "Label31", QStringLiteral("Alfa1"), EditHumiCoeffAlfa1, "EditHumiCoeffAlfa1"},
                           },
                           16, 92, kCalEditX);
    BuildCoefficientColumn(p,
                           {
                               {Label32, "Label32", QStringLiteral("A2"), EditHumiCoeffA2, "EditHumiCoeffA2"},
                               {Label33, "Label33", QStringLiteral("B2"), EditHumiCoeffB2, "EditHumiCoeffB2"},
                               {Label34, "Label34", QStringLiteral("C2"), EditHumiCoeffC2, "EditHumiCoeffC2"},
                               {Label35, "Label35", QStringLiteral("Alfa2"), EditHumiCoeffAlfa2, "EditHumiCoeffAlfa2"},
                           },
                           272, 54, 330);

    ButtonHumiDefault = Button(p, "ButtonHumiDefault", QStringLiteral("По умолчанию"), 302, kButtonRowY, 100);
    ButtonHumiReadAll = Button(p, "ButtonHumiReadAll", QStringLiteral("Прочитать"), 407, kButtonRowY, 100);
    ButtonHumiWriteAll = Button(p, "ButtonHumiWriteAll", QStringLiteral("Записать"), 512, kButtonRowY, 100);
}

void TFormSetting::buildPressurePage()
{
    QWidget* p = TabSheet6;
    BuildCalibrationRow(p, {LabelPresOffset, "LabelPresOffset", EditPressOffset, "EditPressOffset",
                            ButtonPressOffsetRead, "ButtonPressOffsetRead", ButtonPressOffsetWrite,
                            "ButtonPressOffsetWrite"},
                        QStringLiteral("Смещение"), 16);
    BuildCalibrationRow(p, {LabelPresSlope, "LabelPresSlope", EditPressSlope, "EditPressSlope",
                            ButtonPressSlopeRead, "ButtonPressSlopeRead", ButtonPressSlopeWrite,
                            "ButtonPressSlopeWrite"},
                        QStringLiteral("Усиление"), 48);
}

void TFormSetting::fitEventLogRows()
{
    const int room = ListBox1->contentsRect().height();
    QFont font = ListBox1->font();
    int pixels = QFontInfo(font).pixelSize();
    while (QFontMetrics(font).height() * kEventLogLines > room && pixels > kSmallestLogFontPixels)
        font.setPixelSize(--pixels);
    if (font != ListBox1->font()) {
        ListBox1->setFont(font);  // its font change comes back here
        return;
    }
    if (auto* rows = dynamic_cast<FixedRowDelegate*>(ListBox1->itemDelegate()))
        rows->setRowHeight(QFontMetrics(font).height());
}
