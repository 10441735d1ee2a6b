// Wi-Fi page.
#include <QComboBox>
#include <QLineEdit>

#include "app/address_edit.h"
#include "app/form_setting.h"

void TFormSetting::FillWiFiDefaults()
{
    EditDeviceName->setText(QStringLiteral("box"));
    EditPort->setText(QStringLiteral("8888"));
    ComboBoxWiFiInterval->setCurrentIndex(0);
    EditNetName->setText(QStringLiteral("esp"));
    EditPassw->setText(settings().defaultNetPassword);
    MaskEditIPAddr->setAddressText(QStringLiteral("192.168.1.101"));
    MaskEditMask->setAddressText(QStringLiteral("255.255.255.0"));
    MaskEditGateway->setAddressText(QStringLiteral("192.168.1.1"));
}

void TFormSetting::ButtonWiFiDefaultClick()
{
    FillWiFiDefaults();
}

void TFormSetting::ButtonWiFiReadAllClick()
{
    armDeferred(1);
}

void TFormSetting::ButtonWiFiWriteAllClick() {}

void TFormSetting::ReadWiFiSettings(std::function<void(int)> done)
{
    done(opComplete);
}
