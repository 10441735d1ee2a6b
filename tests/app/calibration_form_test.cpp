// The service pages in the window: each button reaches its own parameter
// and field, texts are taken from the page as it stands, and results land
// in the page's own edits.
#include <QLineEdit>
#include <QPushButton>

#include "app_fixture.h"
#include "device/params.h"

namespace {

using limer::Report;

class CalibrationForm : public AppFixture {
protected:
    void SetUp() override
    {
        startWindow();
        instrument_ = plug(U"18000001");
        tick();
        instrument_->clearJournal();
        sep_ = form_->decimalSeparator();
    }

    void click(QPushButton* TFormSetting::*button)
    {
        (form_.get()->*button)->click();
        ASSERT_TRUE(form_->waitForIdle());
    }
    // '.' in a text becomes the locale's separator.
    QString local(const char* text) const
    {
        QString s = QString::fromUtf8(text);
        return s.replace(QLatin1Char('.'), QString::fromUcs4(&sep_, 1));
    }
    QString lastMessage() const { return messages().isEmpty() ? QString() : messages().last(); }

    std::shared_ptr<limer::SimInstrument> instrument_;
    char32_t sep_ = U'.';
};

struct ButtonCase {
    QPushButton* TFormSetting::*button;
    QLineEdit* TFormSetting::*edit;
    int param;
    std::int32_t raw;
    const char* text;  // with '.' for the separator
};

TEST_F(CalibrationForm, EachReadButtonFillsItsOwnField)
{
    const ButtonCase cases[] = {
        {&TFormSetting::ButtonTempOffsetRead, &TFormSetting::EditTempOffset, 10, -123, "-0.00123"},
        {&TFormSetting::ButtonTempSlopeRead, &TFormSetting::EditTempSlope, 9, 1001, "1.001"},
        {&TFormSetting::ButtonHumiOffsetRead, &TFormSetting::EditHumiOffset, 25, 15, "0.0015"},
        {&TFormSetting::ButtonHumiSlopeRead, &TFormSetting::EditHumiSlope, 24, 150, "1.5"},
        {&TFormSetting::ButtonPressOffsetRead, &TFormSetting::EditPressOffset, 27, -2500, "-2.5"},
        {&TFormSetting::ButtonPressSlopeRead, &TFormSetting::EditPressSlope, 26, 7, "0.07"},
        {&TFormSetting::ButtonDeviceNumberRead, &TFormSetting::EditDeviceNumber, 0, -42, "-42"},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.text);
        instrument_->setParam(static_cast<std::uint16_t>(c.param), c.raw);
        instrument_->clearJournal();
        click(c.button);
        const auto sent = instrument_->received();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][1], limer::cmdReadParam);
        EXPECT_EQ(limer::GetU16(sent[0], 2), c.param);
        EXPECT_EQ((form_.get()->*c.edit)->text(), local(c.text));
    }
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(CalibrationForm, EachWriteButtonSendsItsOwnFieldsText)
{
    const ButtonCase cases[] = {
        {&TFormSetting::ButtonTempOffsetWrite, &TFormSetting::EditTempOffset, 10, -123, "-0.00123"},
        {&TFormSetting::ButtonTempSlopeWrite, &TFormSetting::EditTempSlope, 9, 1001, "1.001"},
        {&TFormSetting::ButtonHumiOffsetWrite, &TFormSetting::EditHumiOffset, 25, 15, "0.0015"},
        {&TFormSetting::ButtonHumiSlopeWrite, &TFormSetting::EditHumiSlope, 24, 150, "1.5"},
        {&TFormSetting::ButtonPressOffsetWrite, &TFormSetting::EditPressOffset, 27, -2500, "-2.5"},
        {&TFormSetting::ButtonPressSlopeWrite, &TFormSetting::EditPressSlope, 26, 7, "0.07"},
        {&TFormSetting::ButtonDeviceNumberWrite, &TFormSetting::EditDeviceNumber, 0, 31337, "31337"},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.text);
        (form_.get()->*c.edit)->setText(local(c.text));
        instrument_->clearJournal();
        click(c.button);
        const auto sent = instrument_->received();
        ASSERT_EQ(sent.size(), 4u);  // open, write, close, read back
        EXPECT_EQ(sent[1][1], limer::cmdWriteParam);
        EXPECT_EQ(limer::GetU16(sent[1], 2), c.param);
        EXPECT_EQ(static_cast<std::int32_t>(limer::GetU32(sent[1], 4)), c.raw);
        EXPECT_EQ(instrument_->param(static_cast<std::uint16_t>(c.param)), c.raw);
        EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Запись"))) << lastMessage().toStdString();
    }
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(CalibrationForm, PagesStartWithDefaultsAndEachDefaultButtonRefillsOnlyItsPage)
{
    const QList<QLineEdit*> temp{form_->EditTempOffset,  form_->EditTempSlope,  form_->EditTempCoeffA1,
                                 form_->EditTempCoeffB1, form_->EditTempCoeffC1, form_->EditTempCoeffAlfa1};
    const QStringList tempDefaults{local("0.05"), local("0.995"), "0", local("-0.0003"), "30", "2"};
    const QList<QLineEdit*> humi{form_->EditHumiOffset,  form_->EditHumiSlope,   form_->EditHumiCoeffA1,
                                 form_->EditHumiCoeffB1, form_->EditHumiCoeffC1, form_->EditHumiCoeffAlfa1,
                                 form_->EditHumiCoeffA2, form_->EditHumiCoeffB2, form_->EditHumiCoeffC2,
                                 form_->EditHumiCoeffAlfa2};
    const QStringList humiDefaults{"0", "1", local("-1.5"), local("0.005"), "17", "2", local("0.9"), local("-0.001"),
                                   "70", "2"};
    auto texts = [](const QList<QLineEdit*>& edits) {
        QStringList out;
        for (QLineEdit* e : edits) out << e->text();
        return out;
    };
    EXPECT_EQ(texts(temp), tempDefaults);
    EXPECT_EQ(texts(humi), humiDefaults);
    EXPECT_EQ(form_->EditPressOffset->text(), QStringLiteral("0"));
    EXPECT_EQ(form_->EditPressSlope->text(), QStringLiteral("1"));

    for (QLineEdit* e : temp + humi) e->setText(QStringLiteral("9"));
    const int lines = form_->ListBox1->count();
    click(&TFormSetting::ButtonHumiDefault);
    EXPECT_EQ(texts(humi), humiDefaults);
    EXPECT_EQ(texts(temp), QStringList(6, QStringLiteral("9")));
    click(&TFormSetting::ButtonTempDefault);
    EXPECT_EQ(texts(temp), tempDefaults);

    EXPECT_EQ(form_->ListBox1->count(), lines);
    EXPECT_TRUE(instrument_->received().empty());
}

// A NUL that came in with a paste shows as a picture; the box shows the
// whole message instead of stopping at it.
TEST_F(CalibrationForm, TheErrorBoxShowsAControlCharacterAndTheWholeMessage)
{
    form_->EditDeviceNumber->setText(QStringLiteral("5") + QChar(u'\0'));
    click(&TFormSetting::ButtonDeviceNumberWrite);
    EXPECT_EQ(errors_, QStringList{QStringLiteral("'5\u2400' is not a valid integer value")});
    EXPECT_TRUE(instrument_->received().empty());
}

TEST_F(CalibrationForm, WriteAllWithATextThatIsNoNumberShowsTheErrorAndSendsNothing)
{
    form_->EditTempOffset->setText(QStringLiteral("25"));  // out of range, tested after conversions
    form_->EditTempCoeffB1->setText(QStringLiteral("1-2"));
    const int lines = form_->ListBox1->count();
    click(&TFormSetting::ButtonTempWriteAll);
    EXPECT_EQ(errors_, QStringList{QStringLiteral("'1-2' is not a valid floating point value")});
    EXPECT_EQ(form_->ListBox1->count(), lines);
    EXPECT_TRUE(instrument_->received().empty());
}

TEST_F(CalibrationForm, HumidityReadAllThenWriteAllTakesTheTextsShown)
{
    for (std::uint16_t p = limer::paramHumiCoeffA1; p <= limer::paramHumiOffset; ++p)
        instrument_->setParam(p, p == limer::paramHumiCoeffAlfa1 || p == limer::paramHumiCoeffAlfa2 ? 1 : p * 3);
    click(&TFormSetting::ButtonHumiReadAll);
    EXPECT_EQ(lastMessage(), QStringLiteral("Чтения всех коэффициентов для влажности успешно выполнено"));
    EXPECT_EQ(form_->EditHumiCoeffC2->text(), local("0.66"));

    // The instrument changes; writing the page back restores what was read.
    for (std::uint16_t p = limer::paramHumiCoeffA1; p <= limer::paramHumiOffset; ++p) instrument_->setParam(p, 0);
    instrument_->clearJournal();
    click(&TFormSetting::ButtonHumiWriteAll);
    EXPECT_EQ(lastMessage(), QStringLiteral("Запись всех коэффициентов для влажности успешно выполнена"));
    EXPECT_EQ(instrument_->received().size(), 12u + 10u);  // with the read-back
    for (std::uint16_t p = limer::paramHumiCoeffA1; p <= limer::paramHumiOffset; ++p)
        EXPECT_EQ(instrument_->param(p), p == limer::paramHumiCoeffAlfa1 || p == limer::paramHumiCoeffAlfa2 ? 1 : p * 3)
            << p;
}

TEST_F(CalibrationForm, InitialiseAndLogMemFromTheGeneralPage)
{
    form_->EditDeviceNumber->setText(QStringLiteral("55"));
    instrument_->setParam(limer::paramDeviceNumber, 55);
    click(&TFormSetting::ButtonDeviceInit);
    EXPECT_EQ(instrument_->received().size(), 28u + 26u);  // with the read-back
    EXPECT_EQ(instrument_->param(limer::paramDeviceNumber), 0);
    EXPECT_EQ(form_->EditDeviceNumber->text(), QStringLiteral("55"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Инициализация прибора успешно выполнена"));

    instrument_->setParam(limer::paramLogMem, -7);
    click(&TFormSetting::ButtonNumRecord);
    EXPECT_EQ(lastMessage(), QStringLiteral("Чтение log mem -7"));
}

}  // namespace
