// The service pages in the window: each button reaches its own parameter
// and field, texts are taken from the page as it stands, and results land
// in the page's own edits.
#include <QLineEdit>
#include <QPushButton>

#include "app/field_widgets.h"
#include "app_fixture.h"
#include "device/params.h"

namespace {

using limer::Report;

class CalibrationForm : public AppFixture {
protected:
    void SetUp() override
    {
        // Starts with no instrument, then plugs one into the transport the window holds and runs
        // one discovery tick, so the window has found it before any test clicks.
        startWindow();
        instrument_ = plug(U"18000001");
        tick();
        // Discovery's own reports are cleared, so received() in a test holds only what its clicks
        // sent.
        instrument_->clearJournal();
        sep_ = DecimalSeparator();
    }

    void click(const char* button)
    {
        // Waiting for idle lets every device job the click queued finish before the test looks at
        // the reports, the fields or the log.
        control<QPushButton>(button)->click();
        ASSERT_TRUE(waitForIdle());
    }
    // '.' in a text becomes the locale's separator.
    QString local(const char* text) const
    {
        QString s = QString::fromUtf8(text);
        // Each '.' becomes the separator as a one-character string: with ',' as the separator,
        // "-0.00123" becomes "-0,00123".
        return s.replace(QLatin1Char('.'), QString::fromUcs4(&sep_, 1));
    }
    QString lastMessage() const { return messages().isEmpty() ? QString() : messages().last(); }

    std::shared_ptr<limer::SimInstrument> instrument_;
    char32_t sep_ = U'.';
};

// One button with its edit, its parameter number, the integer the instrument holds and the text
// the page shows for it; the pairs show a scale per parameter, so raw -123 of parameter 10 reads
// -0.00123 and raw 1001 of parameter 9 reads 1.001.
struct ButtonCase {
    const char* button;
    const char* edit;
    int param;
    std::int32_t raw;
    const char* text;  // with '.' for the separator
};

TEST_F(CalibrationForm, EachReadButtonFillsItsOwnField)
{
    const ButtonCase cases[] = {
        {"ButtonTempOffsetRead", "EditTempOffset", 10, -123, "-0.00123"},
        {"ButtonTempSlopeRead", "EditTempSlope", 9, 1001, "1.001"},
        {"ButtonHumiOffsetRead", "EditHumiOffset", 25, 15, "0.0015"},
        {"ButtonHumiSlopeRead", "EditHumiSlope", 24, 150, "1.5"},
        {"ButtonPressOffsetRead", "EditPressOffset", 27, -2500, "-2.5"},
        {"ButtonPressSlopeRead", "EditPressSlope", 26, 7, "0.07"},
        {"ButtonDeviceNumberRead", "EditDeviceNumber", 0, -42, "-42"},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.text);
        instrument_->setParam(static_cast<std::uint16_t>(c.param), c.raw);
        // Cleared after setParam so only the click's reports are counted.
        instrument_->clearJournal();
        click(c.button);
        const auto sent = instrument_->received();
        // A read is a single report, with the command byte at index 1 and the parameter number as
        // 16 bits from index 2.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][1], limer::cmdReadParam);
        EXPECT_EQ(limer::GetU16(sent[0], 2), c.param);
        EXPECT_EQ(control<QLineEdit>(c.edit)->text(), local(c.text));
    }
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(CalibrationForm, EachWriteButtonSendsItsOwnFieldsText)
{
    const ButtonCase cases[] = {
        {"ButtonTempOffsetWrite", "EditTempOffset", 10, -123, "-0.00123"},
        {"ButtonTempSlopeWrite", "EditTempSlope", 9, 1001, "1.001"},
        {"ButtonHumiOffsetWrite", "EditHumiOffset", 25, 15, "0.0015"},
        {"ButtonHumiSlopeWrite", "EditHumiSlope", 24, 150, "1.5"},
        {"ButtonPressOffsetWrite", "EditPressOffset", 27, -2500, "-2.5"},
        {"ButtonPressSlopeWrite", "EditPressSlope", 26, 7, "0.07"},
        {"ButtonDeviceNumberWrite", "EditDeviceNumber", 0, 31337, "31337"},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.text);
        control<QLineEdit>(c.edit)->setText(local(c.text));
        instrument_->clearJournal();
        click(c.button);
        const auto sent = instrument_->received();
        // The write is the second of the four reports, carrying the number at index 2 and the
        // value as 32 bits from index 4.
        ASSERT_EQ(sent.size(), 4u);  // open, write, close, read back
        EXPECT_EQ(sent[1][1], limer::cmdWriteParam);
        EXPECT_EQ(limer::GetU16(sent[1], 2), c.param);
        // Cast to signed so that negative values such as -2500 compare with the raw value in the
        // case.
        EXPECT_EQ(static_cast<std::int32_t>(limer::GetU32(sent[1], 4)), c.raw);
        // The instrument's own parameter changed, not only the report that was sent.
        EXPECT_EQ(instrument_->param(static_cast<std::uint16_t>(c.param)), c.raw);
        EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Запись"))) << lastMessage().toStdString();
    }
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(CalibrationForm, PagesStartWithDefaultsAndEachDefaultButtonRefillsOnlyItsPage)
{
    const QList<QLineEdit*> temp{control<QLineEdit>("EditTempOffset"),  control<QLineEdit>("EditTempSlope"),
                                 control<QLineEdit>("EditTempCoeffA1"), control<QLineEdit>("EditTempCoeffB1"),
                                 control<QLineEdit>("EditTempCoeffC1"), control<QLineEdit>("EditTempCoeffAlfa1")};
    // Defaults in the order of the edits above; texts with a fraction go through local() because
    // they show the separator, while whole numbers need no change.
    const QStringList tempDefaults{local("0.05"), local("0.995"), "0", local("-0.0003"), "30", "2"};
    const QList<QLineEdit*> humi{control<QLineEdit>("EditHumiOffset"),  control<QLineEdit>("EditHumiSlope"),
                                 control<QLineEdit>("EditHumiCoeffA1"), control<QLineEdit>("EditHumiCoeffB1"),
                                 control<QLineEdit>("EditHumiCoeffC1"), control<QLineEdit>("EditHumiCoeffAlfa1"),
                                 control<QLineEdit>("EditHumiCoeffA2"), control<QLineEdit>("EditHumiCoeffB2"),
                                 control<QLineEdit>("EditHumiCoeffC2"), control<QLineEdit>("EditHumiCoeffAlfa2")};
    const QStringList humiDefaults{"0", "1",          local("-1.5"),   local("0.005"), "17",
                                   "2", local("0.9"), local("-0.001"), "70",           "2"};
    auto texts = [](const QList<QLineEdit*>& edits) {
        QStringList out;
        for (QLineEdit* e : edits)
            out << e->text();
        return out;
    };
    EXPECT_EQ(texts(temp), tempDefaults);
    EXPECT_EQ(texts(humi), humiDefaults);
    EXPECT_EQ(control<QLineEdit>("EditPressOffset")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLineEdit>("EditPressSlope")->text(), QStringLiteral("1"));

    // Every field of both pages is overwritten with "9", so a default button that refilled the
    // wrong page would show.
    for (QLineEdit* e : temp + humi)
        e->setText(QStringLiteral("9"));
    const int lines = logCount();
    click("ButtonHumiDefault");
    EXPECT_EQ(texts(humi), humiDefaults);
    // The humidity default leaves the temperature page as the test set it.
    EXPECT_EQ(texts(temp), QStringList(6, QStringLiteral("9")));
    click("ButtonTempDefault");
    EXPECT_EQ(texts(temp), tempDefaults);

    // The default buttons work on the page alone: they add no log line and send no report.
    EXPECT_EQ(logCount(), lines);
    EXPECT_TRUE(instrument_->received().empty());
}

// A NUL that came in with a paste shows as a picture; the box shows the
// whole message instead of stopping at it.
TEST_F(CalibrationForm, TheErrorBoxShowsAControlCharacterAndTheWholeMessage)
{
    control<QLineEdit>("EditDeviceNumber")->setText(QStringLiteral("5") + QChar(u'\0'));
    click("ButtonDeviceNumberWrite");
    // The text is rejected before anything goes to the instrument.
    EXPECT_EQ(errors_, QStringList{QStringLiteral("'5\u2400' is not a valid integer value")});
    EXPECT_TRUE(instrument_->received().empty());
}

TEST_F(CalibrationForm, WriteAllWithATextThatIsNoNumberShowsTheErrorAndSendsNothing)
{
    control<QLineEdit>("EditTempOffset")->setText(QStringLiteral("25"));  // out of range, tested after conversions
    // Of the two bad texts only this one, which is no number, is reported, and a failed conversion
    // logs nothing and sends nothing.
    control<QLineEdit>("EditTempCoeffB1")->setText(QStringLiteral("1-2"));
    const int lines = logCount();
    click("ButtonTempWriteAll");
    EXPECT_EQ(errors_, QStringList{QStringLiteral("'1-2' is not a valid floating point value")});
    EXPECT_EQ(logCount(), lines);
    EXPECT_TRUE(instrument_->received().empty());
}

TEST_F(CalibrationForm, HumidityReadAllThenWriteAllTakesTheTextsShown)
{
    for (std::uint16_t p = limer::paramHumiCoeffA1; p <= limer::paramHumiOffset; ++p)
        instrument_->setParam(p, p == limer::paramHumiCoeffAlfa1 || p == limer::paramHumiCoeffAlfa2 ? 1 : p * 3);
    click("ButtonHumiReadAll");
    EXPECT_EQ(lastMessage(), QStringLiteral("Чтения всех коэффициентов для влажности успешно выполнено"));
    EXPECT_EQ(control<QLineEdit>("EditHumiCoeffC2")->text(), local("0.66"));

    // The instrument changes; writing the page back restores what was read.
    for (std::uint16_t p = limer::paramHumiCoeffA1; p <= limer::paramHumiOffset; ++p)
        instrument_->setParam(p, 0);
    // Cleared so the count below covers the write-all and its read-back alone.
    instrument_->clearJournal();
    click("ButtonHumiWriteAll");
    EXPECT_EQ(lastMessage(), QStringLiteral("Запись всех коэффициентов для влажности успешно выполнена"));
    EXPECT_EQ(instrument_->received().size(), 12u + 10u);  // with the read-back
    // The instrument was zeroed after the read, so these values can only have come from the texts
    // on the page.
    for (std::uint16_t p = limer::paramHumiCoeffA1; p <= limer::paramHumiOffset; ++p)
        EXPECT_EQ(instrument_->param(p), p == limer::paramHumiCoeffAlfa1 || p == limer::paramHumiCoeffAlfa2 ? 1 : p * 3)
            << p;
}

TEST_F(CalibrationForm, InitialiseAndLogMemFromTheGeneralPage)
{
    control<QLineEdit>("EditDeviceNumber")->setText(QStringLiteral("55"));
    // Set to the edit's value first, so the 0 after the click shows that initialisation reset it
    // rather than leaving it as it was.
    instrument_->setParam(limer::paramDeviceNumber, 55);
    click("ButtonDeviceInit");
    EXPECT_EQ(instrument_->received().size(), 28u + 26u);  // with the read-back
    EXPECT_EQ(instrument_->param(limer::paramDeviceNumber), 0);
    // The edit keeps the old number even though the instrument now holds 0.
    EXPECT_EQ(control<QLineEdit>("EditDeviceNumber")->text(), QStringLiteral("55"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Инициализация прибора успешно выполнена"));

    instrument_->setParam(limer::paramLogMem, -7);
    // The log mem value is logged as the raw integer, sign and all.
    click("ButtonNumRecord");
    EXPECT_EQ(lastMessage(), QStringLiteral("Чтение log mem -7"));
}

}  // namespace
