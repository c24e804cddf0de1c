/*
 * Builds an ImageRecorderConfig from four environment variables, the last of which is a plan of
 * ';'-separated items. FromEnvironment reads the folder, name and speed itself and hands the plan
 * to ApplyPlan. ApplyPlan applies each item through ApplyItem to a copy and keeps the copy only
 * when every item is understood. The item parsers share ParseNumber, and step and switch names are
 * looked up in two fixed tables.
 */
#include "platform/image/ImageRecorderConfig.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>

namespace {

constexpr const char *FolderVariable = "KORVANTEL_IMAGE_RECORDER";
constexpr const char *NameVariable = "KORVANTEL_IMAGE_RECORDER_NAME";
constexpr const char *SpeedVariable = "KORVANTEL_IMAGE_RECORDER_MAX_SPEED";
constexpr const char *PlanVariable = "KORVANTEL_IMAGE_RECORDER_PLAN";

// Maps each step name a fail= item may give to its step; ParseFault compares the text against
// these names by exact match.
constexpr std::array<std::pair<std::string_view, ImageRecorderStep>, 22> StepNames { {
    { "open", ImageRecorderStep::Open },
    { "format", ImageRecorderStep::Format },
    { "recorders", ImageRecorderStep::Recorders },
    { "properties", ImageRecorderStep::Properties },
    { "set-properties", ImageRecorderStep::SetProperties },
    { "create-track", ImageRecorderStep::CreateTrack },
    { "add-blocks", ImageRecorderStep::AddBlocks },
    { "close-track", ImageRecorderStep::CloseTrack },
    { "start", ImageRecorderStep::Start },
    { "create-device", ImageRecorderStep::CreateDevice },
    { "unit-ready", ImageRecorderStep::UnitReady },
    { "underrun", ImageRecorderStep::Underrun },
    { "enable-underrun", ImageRecorderStep::EnableUnderrun },
    { "speeds", ImageRecorderStep::Speeds },
    { "set-speeds", ImageRecorderStep::SetSpeeds },
    { "calibration", ImageRecorderStep::Calibration },
    { "write-track", ImageRecorderStep::WriteTrack },
    { "track-info", ImageRecorderStep::TrackInfo },
    { "disc-info", ImageRecorderStep::DiscInfo },
    { "probe", ImageRecorderStep::Probe },
    { "close-session", ImageRecorderStep::CloseSession },
    { "eject", ImageRecorderStep::Eject },
} };

// Bare plan items that each set one bool member to true; the plan can turn a switch on but never
// off.
constexpr std::array<std::pair<std::string_view, bool ImageRecorderConfig::*>, 7> Switches { {
    { "no-master", &ImageRecorderConfig::bNoDiscMaster },
    { "no-recorder", &ImageRecorderConfig::bNoRecorder },
    { "reader", &ImageRecorderConfig::bReader },
    { "no-tao", &ImageRecorderConfig::bNoTrackAtOnce },
    { "empty-error", &ImageRecorderConfig::bEmptyErrors },
    { "empty-device", &ImageRecorderConfig::bEmptyDevice },
    { "full-speed-0", &ImageRecorderConfig::bFullDiscSpeedZero },
} };

// Accepts the whole text as a number of T, in hex after a 0x or 0X prefix, else in decimal.
// Trailing characters, an empty text (a bare "0x" included) or a value outside T give nullopt:
// "0x1F" gives 31, and "12a" gives none.
template <class T> std::optional<T> ParseNumber(std::string_view text)
{
    int nBase = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        nBase = 16;
    }
    T value {};
    const auto [pEnd, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, nBase);
    if (text.empty() || error != std::errc() || pEnd != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Reads "STEP" or "STEP:K". Without a colon the occurrence stays 0, so every call of the step
// fails. With a colon, K must be a number of at least 1, so "write-track:2" fails only the second
// call and "write-track:0" is refused.
std::optional<ImageRecorderFault> ParseFault(std::string_view text)
{
    // Open is only a starting value; a name match below always replaces it, and no match returns
    // nullopt.
    ImageRecorderFault fault { ImageRecorderStep::Open, 0 };
    const std::size_t nColon = text.find(':');
    if (nColon != std::string_view::npos) {
        const auto nOccurrence = ParseNumber<std::int32_t>(text.substr(nColon + 1));
        if (!nOccurrence || *nOccurrence < 1)
            return std::nullopt;
        fault.nOccurrence = *nOccurrence;
        text = text.substr(0, nColon);
    }
    for (const auto &[name, step] : StepNames) {
        if (name == text) {
            fault.step = step;
            return fault;
        }
    }
    return std::nullopt;
}

// Reads exactly four non-negative numbers separated by commas, each in ParseNumber's decimal or
// hex form. The check below demands a comma after each of the first three numbers and none after
// the fourth. So "1,0,2,0" gives {1,0,2,0}, "1,0,2" fails at the third number, and "1,0,2,0,5"
// fails at the fourth.
std::optional<BurnDeviceAddress> ParseAddress(std::string_view text)
{
    std::array<std::int64_t, 4> vNumbers {};
    for (std::size_t n = 0; n < vNumbers.size(); ++n) {
        const std::size_t nComma = text.find(',');
        if ((nComma == std::string_view::npos) != (n + 1 == vNumbers.size()))
            return std::nullopt;
        const auto nNumber = ParseNumber<std::int64_t>(text.substr(0, nComma));
        if (!nNumber || *nNumber < 0)
            return std::nullopt;
        vNumbers[n] = *nNumber;
        text = nComma == std::string_view::npos ? std::string_view() : text.substr(nComma + 1);
    }
    return BurnDeviceAddress { vNumbers[0], vNumbers[1], vNumbers[2], vNumbers[3] };
}

// Applies one non-empty item to config and tells whether it understood it. Switch names are tried
// first; anything else must be key=value, split at the first '='. A known key whose value does not
// parse returns false and leaves config untouched by that item.
bool ApplyItem(ImageRecorderConfig &config, std::string_view item)
{
    for (const auto &[name, pSwitch] : Switches) {
        if (item == name) {
            config.*pSwitch = true;
            return true;
        }
    }
    const std::size_t nEquals = item.find('=');
    if (nEquals == std::string_view::npos)
        return false;
    const std::string_view key = item.substr(0, nEquals);
    const std::string_view value = item.substr(nEquals + 1);
    if (key == "block-size") {
        const auto nBlockSize = ParseNumber<std::int32_t>(value);
        if (nBlockSize)
            config.nBlockSize = *nBlockSize;
        return nBlockSize.has_value();
    }
    // disc-blocks and delay-ms refuse negative values; block-size and complete take any value
    // ParseNumber gives.
    if (key == "disc-blocks") {
        const auto nBlocks = ParseNumber<std::int64_t>(value);
        if (nBlocks && *nBlocks >= 0)
            config.nDiscBlocks = *nBlocks;
        return nBlocks && *nBlocks >= 0;
    }
    if (key == "complete") {
        const auto nCode = ParseNumber<DiscResult>(value);
        if (nCode)
            config.completion = *nCode;
        return nCode.has_value();
    }
    // Each fail= item adds one more fault, so a plan may fail several steps, or several
    // occurrences of one step.
    if (key == "fail") {
        const auto fault = ParseFault(value);
        if (fault)
            config.vFailingSteps.push_back(*fault);
        return fault.has_value();
    }
    if (key == "delay-ms") {
        const auto nDelay = ParseNumber<std::int32_t>(value);
        if (nDelay && *nDelay >= 0)
            config.stepDelay = std::chrono::milliseconds(*nDelay);
        return nDelay && *nDelay >= 0;
    }
    if (key == "address") {
        const auto address = ParseAddress(value);
        if (address)
            config.address = *address;
        return address.has_value();
    }
    // Any value is taken, an empty one too, which leaves the drive name empty.
    if (key == "drive") {
        config.strDriveName = std::string(value);
        return true;
    }
    // An empty hold path is not understood, so "hold=" makes the whole plan fail.
    if (key == "hold" && !value.empty()) {
        config.holdFile = std::filesystem::path(value);
        return true;
    }
    return false;
}

// The variable's text, or an empty view when it is unset; callers cannot tell an unset variable
// from an empty one.
std::string_view Variable(const char *pName)
{
    const char *pValue = std::getenv(pName);
    return pValue ? std::string_view(pValue) : std::string_view();
}

} // namespace

// Works on a copy so that a failing item leaves *this as it was, even when earlier items
// succeeded. Empty items are skipped: "no-tao;;delay-ms=50;" applies two items, and an empty plan
// succeeds with nothing changed.
bool ImageRecorderConfig::ApplyPlan(std::string_view plan)
{
    ImageRecorderConfig changed = *this;
    while (!plan.empty()) {
        const std::size_t nEnd = plan.find(';');
        const std::string_view item = plan.substr(0, nEnd);
        if (!item.empty() && !ApplyItem(changed, item))
            return false;
        // Without a further ';', the item just handled was the last one.
        plan = nEnd == std::string_view::npos ? std::string_view() : plan.substr(nEnd + 1);
    }
    *this = std::move(changed);
    return true;
}

// Selected when the folder variable is set and not empty.
bool ImageRecorderConfig::IsSelected()
{
    return !Variable(FolderVariable).empty();
}

// The folder variable must not be empty, and the name is kept only when set and not empty. The
// speed, when given, must be a non-negative number: "0x10" gives 16, and "-1" gives no config. A
// plan with an item ApplyPlan does not understand also gives no config at all.
std::optional<ImageRecorderConfig> ImageRecorderConfig::FromEnvironment()
{
    ImageRecorderConfig config;
    config.folder = std::filesystem::path(Variable(FolderVariable));
    if (config.folder.empty())
        return std::nullopt;
    if (const std::string_view name = Variable(NameVariable); !name.empty())
        config.strName = std::string(name);
    if (const std::string_view speed = Variable(SpeedVariable); !speed.empty()) {
        const auto nSpeed = ParseNumber<std::int32_t>(speed);
        if (!nSpeed || *nSpeed < 0)
            return std::nullopt;
        config.nMaxWriteSpeed = *nSpeed;
    }
    if (!config.ApplyPlan(Variable(PlanVariable)))
        return std::nullopt;
    return config;
}
