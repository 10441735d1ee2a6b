#include "pages/wifi.h"

#include <optional>
#include <vector>

#include "device/packed_text.h"
#include "device/params.h"

namespace limer::pages {

namespace {

constexpr const char* kNetNameEmpty = "ОШИБКА! Название сети не заданно!";
constexpr const char* kNetNameBad = "ОШИБКА! Название сети задано не корректно!";
constexpr const char* kPasswEmpty = "ОШИБКА! Пароль сети не задан!";
constexpr const char* kPasswBad = "ОШИБКА! Пароль сети задан не корректно!";
constexpr const char* kIPAddrBad = "ОШИБКА! IP адрес задан не корректно!";
constexpr const char* kMaskBad = "ОШИБКА! Маска задана не корректно!";
constexpr const char* kGatewayBad = "ОШИБКА! Шлюз задан не корректно!";
constexpr const char* kPortBad = "ОШИБКА! Порт задан не корректно!";
constexpr const char* kDeviceNameEmpty = "ОШИБКА! Название устройства не заданно!";
constexpr const char* kDeviceNameBad = "ОШИБКА! Название устройства задано не корректно!";
constexpr const char* kSaveDoneMessage = "Запись настроек для Wi-Fi успешно выполнена";
constexpr const char* kReadBadMessage = "ОШИБКА! Настройки Wi-Fi прочитаны неправильно";

constexpr std::int32_t kMaxPort = 65535;

// Only plain decimal digits, so that what is checked is what is sent.
std::optional<std::int32_t> PortValue(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > kMaxPort)
            return std::nullopt;
    }
    return value;
}

using Block = std::vector<std::int32_t>;

}  // namespace

OpResult FillWiFiDefaults(const std::string& defaultNetPassword)
{
    OpResult r;
    r.setText(FieldId::DeviceName, "box");
    r.setText(FieldId::Port, "8888");
    r.set(FieldId::WiFiInterval, 0);
    r.setText(FieldId::NetName, "esp");
    r.setText(FieldId::Password, defaultNetPassword);
    r.setText(FieldId::IPAddr, LayAddressText("192.168.1.101"));
    r.setText(FieldId::Mask, LayAddressText("255.255.255.0"));
    r.setText(FieldId::Gateway, LayAddressText("192.168.1.1"));
    return r;
}

Checked<WiFiSavePlan> CheckWiFiSettings(const WiFiPageInput& input)
{
    OpResult r;
    // The list always has an item chosen; should it not, the first one stands.
    const int item = input.intervalIndex >= 0 && input.intervalIndex < kWiFiIntervalEntries ? input.intervalIndex : 0;

    WiFiSavePlan p;
    p.intervalCode = item + 1;
    auto refuse = [&r](const char* message, FieldId field) {
        r.refuse(message);
        return Refusal{std::move(r), Name(field)};
    };
    auto packName = [](const std::string& text, Block& out) {
        auto block = PackText(text, kNameBlockBytes);
        if (block)
            out = std::move(*block);
        return block.has_value();
    };

    if (input.netName.empty())
        return refuse(kNetNameEmpty, FieldId::NetName);
    if (!packName(input.netName, p.netName))
        return refuse(kNetNameBad, FieldId::NetName);
    if (input.password.empty())
        return refuse(kPasswEmpty, FieldId::Password);
    if (!packName(input.password, p.password))
        return refuse(kPasswBad, FieldId::Password);
    if (!CheckAddressText(input.ipAddr))
        return refuse(kIPAddrBad, FieldId::IPAddr);
    if (!CheckAddressText(input.mask))
        return refuse(kMaskBad, FieldId::Mask);
    if (!CheckAddressText(input.gateway))
        return refuse(kGatewayBad, FieldId::Gateway);
    const auto port = PortValue(input.port);
    if (!port)
        return refuse(kPortBad, FieldId::Port);
    if (input.deviceName.empty())
        return refuse(kDeviceNameEmpty, FieldId::DeviceName);
    if (!packName(input.deviceName, p.deviceName))
        return refuse(kDeviceNameBad, FieldId::DeviceName);

    // A checked address normalises to at most 15 ASCII characters: it fits.
    p.ipText = NormalizeAddressText(input.ipAddr);
    p.maskText = NormalizeAddressText(input.mask);
    p.gatewayText = NormalizeAddressText(input.gateway);
    p.ipAddr = PackText(p.ipText, kAddressBlockBytes).value();
    p.mask = PackText(p.maskText, kAddressBlockBytes).value();
    p.gateway = PackText(p.gatewayText, kAddressBlockBytes).value();
    p.port = *port;
    return p;
}

OpResult SendWiFiSettings(DeviceLink& link, const WiFiSavePlan& p)
{
    OpResult r;
    // Everything the sequence writes, in order; each address is logged as
    // its block has gone out.
    std::vector<ParamWrite> writes;
    std::vector<std::pair<std::size_t, std::string>> addressLines;
    auto addBlock = [&writes](std::uint16_t first, const Block& block) {
        for (std::size_t i = 0; i < block.size(); ++i)
            writes.push_back({static_cast<std::uint16_t>(first + i), block[i]});
    };
    writes.push_back({paramWiFiInterval, p.intervalCode});
    addBlock(paramDeviceName, p.deviceName);
    addBlock(paramNetName, p.netName);
    addBlock(paramPassw, p.password);
    addBlock(paramIPAddr, p.ipAddr);
    addressLines.emplace_back(writes.size(), p.ipText);
    addBlock(paramMask, p.mask);
    addressLines.emplace_back(writes.size(), p.maskText);
    addBlock(paramGateway, p.gateway);
    addressLines.emplace_back(writes.size(), p.gatewayText);
    writes.push_back({paramPort, p.port});

    auto lost = [&r]() {
        r.fail(kNoLinkMessage);
        return r;
    };
    if (!link.writeOpen())
        return lost();
    auto nextLine = addressLines.begin();
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (!link.writeParam(writes[i].param, writes[i].value))
            return lost();
        if (nextLine != addressLines.end() && nextLine->first == i + 1) {
            r.log.push_back({nextLine->second, false});
            ++nextLine;
        }
    }
    if (!link.writeClose())
        return lost();
    // The network is applied only with the values the instrument took.
    if (!r.taken(link.verifyWrites(writes)))
        return r;
    if (!link.applyNetwork())
        return lost();
    r.logLine(kSaveDoneMessage);
    return r;
}

OpResult SaveWiFiSettings(DeviceLink& link, const WiFiPageInput& input)
{
    return CheckThenSend(CheckWiFiSettings(input),
                         [&link](const WiFiSavePlan& plan) { return SendWiFiSettings(link, plan); });
}

OpResult ReadWiFiSettings(DeviceLink& link)
{
    OpResult r;
    bool allGood = true;

    // Reads one value again while it is unacceptable, at most kReReadLimit
    // more times; nullopt when an exchange failed.
    auto readParam = [&](std::uint16_t param, auto acceptable) -> std::optional<std::int32_t> {
        std::optional<std::int32_t> value;
        for (int read = 0; read <= kReReadLimit; ++read) {
            value = link.readParam(param);
            if (!value)
                return std::nullopt;
            if (acceptable(*value))
                return value;
        }
        allGood = false;
        return value;
    };
    // The same for a packed-text block; the field text is what is judged.
    auto readBlock = [&](std::uint16_t first, std::size_t bytes, auto toField,
                         auto acceptable) -> std::optional<std::string> {
        std::string text;
        for (int read = 0; read <= kReReadLimit; ++read) {
            std::vector<std::int32_t> values;
            for (std::size_t i = 0; i < bytes / 4; ++i) {
                const auto v = link.readParam(static_cast<std::uint16_t>(first + i));
                if (!v)
                    return std::nullopt;
                values.push_back(*v);
            }
            text = toField(UnpackText(values));
            if (acceptable(text))
                return text;
        }
        allGood = false;
        return text;
    };
    auto lost = [&r]() {
        r.fail(kNoLinkMessage);
        return r;
    };

    auto validInterval = [](std::int32_t code) { return code >= 1 && code <= kWiFiIntervalEntries; };
    const auto interval = readParam(FieldOf(FieldId::WiFiInterval).param, validInterval);
    if (!interval)
        return lost();
    // A code that stays out of range shows the first item, the page default.
    r.set(FieldId::WiFiInterval, validInterval(*interval) ? *interval - 1 : 0);

    auto asIs = [](std::string text) { return text; };
    auto noSbs = [](const std::string& text) { return text.find("SBS") == std::string::npos; };
    for (FieldId name : {FieldId::DeviceName, FieldId::NetName, FieldId::Password}) {
        const auto text = readBlock(FieldOf(name).param, kNameBlockBytes, asIs, noSbs);
        if (!text)
            return lost();
        r.setText(name, *text);
    }

    auto laidOut = [](std::string text) { return LayAddressText(text); };
    auto validAddress = [](const std::string& text) { return CheckAddressText(text); };
    for (FieldId address : {FieldId::IPAddr, FieldId::Mask, FieldId::Gateway}) {
        const auto text = readBlock(FieldOf(address).param, kAddressBlockBytes, laidOut, validAddress);
        if (!text)
            return lost();
        r.setText(address, *text);
    }

    const auto port = readParam(FieldOf(FieldId::Port).param, [](std::int32_t v) { return v >= 0 && v <= kMaxPort; });
    if (!port)
        return lost();
    r.setText(FieldId::Port, std::to_string(*port));

    if (!allGood)
        r.fail(kReadBadMessage);
    return r;
}

}  // namespace limer::pages
