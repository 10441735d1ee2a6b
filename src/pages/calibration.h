// The calibration pages (temperature, humidity, pressure): single reads and
// writes of offset and slope, read-all and write-all of a page, and the
// default fills. Every operation is one routine driven by the pages' rows
// (calibration_fields.cpp); the window only gathers texts and applies the
// result.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "device/link.h"
#include "device/params.h"
#include "pages/fields.h"
#include "pages/op_result.h"
#include "pages/refusal.h"

namespace limer::pages {

enum class CalPage { Temp, Humi, Press };
// The pages that have read-all and write-all buttons.
enum class CoeffPage { Temp, Humi };

// A field with its own read and write buttons (OwnButtons in its row).
using SingleOpId = FieldId;

// The value fields of a page, in the order of its read-all and write-all.
// How each is shown and entered (scale or plain integer) comes from the
// parameter map.
const std::vector<const Field*>& CalibrationFields(CalPage page);
inline CalPage PageOf(CoeffPage page) { return page == CoeffPage::Temp ? CalPage::Temp : CalPage::Humi; }
// The field a single read or write works on.
const Field& SingleOpField(SingleOpId op);

// cmdReadParam of the field's parameter; fills the field and logs.
OpResult CalibrationSingleRead(SingleOpId op, DeviceLink& link, char32_t sep);
// The single write's conversion and range test: the write, or the refusal
// to hand back when nothing may be sent.
Checked<ParamWrite> CalibrationCheckSingle(SingleOpId op, const std::string& text, char32_t sep);
// Converts, tests the field's own range, writes one parameter and logs.
OpResult CalibrationSingleWrite(SingleOpId op, const std::string& text, DeviceLink& link, char32_t sep);
// Reads every field of the page in table order, then logs once.
OpResult CalibrationReadAll(CoeffPage page, DeviceLink& link, char32_t sep);
// texts: objectName -> field text (a missing field counts as empty).
// All conversions, then all range tests: the writes in table order, or the
// refusal to hand back when nothing may be sent.
Checked<std::vector<ParamWrite>> CalibrationCheckAll(CoeffPage page, const std::map<std::string, std::string>& texts,
                                                     char32_t sep);
// CalibrationCheckAll, then one write sequence.
OpResult CalibrationWriteAll(CoeffPage page, const std::map<std::string, std::string>& texts, DeviceLink& link,
                             char32_t sep);
// The page's fields from the factory defaults; sends and logs nothing.
OpResult FillCalibrationDefaults(CalPage page, const FactoryDefaults& defaults, char32_t sep);

}  // namespace limer::pages
