#pragma once

#include "platform/burn/DiscMasterResults.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Steps of the image recorder that a fault plan can make fail.
enum class ImageRecorderStep
{
    Open,
    Format,
    Recorders,
    Properties,
    SetProperties,
    CreateTrack,
    AddBlocks,
    CloseTrack,
};

struct ImageRecorderFault
{
    ImageRecorderStep step;
    // The 1-based call that fails; 0 makes every call fail.
    std::int32_t nOccurrence = 0;
};

// How the image recorder is set up: its one recorder, where it writes, and the scripted fault
// plan and pacing that tests ask for.
struct ImageRecorderConfig
{
    // Where the images, cue sheets and the operation log go; created when missing.
    std::filesystem::path folder;
    std::string strName = "Image Recorder";
    std::int32_t nMaxWriteSpeed = 24;

    bool bNoDiscMaster = false;
    bool bNoRecorder = false;
    // The Red Book block of 2,352 bytes unless the plan says otherwise.
    std::int32_t nBlockSize = 2352;
    // Every recording ends with this result instead of writing an image.
    std::optional<DiscResult> completion;
    std::vector<ImageRecorderFault> vFailingSteps;
    // Pause after every progress step (one second of audio) of a recording.
    std::chrono::milliseconds stepDelay { 0 };
    // While this file exists, a recording waits after it has started writing.
    std::filesystem::path holdFile;

    // Items separated by ';': "no-master", "no-recorder", "block-size=N", "complete=CODE"
    // (decimal or 0x hex), "fail=STEP" or "fail=STEP:K" (STEP one of open, format, recorders,
    // properties, set-properties, create-track, add-blocks, close-track), "delay-ms=N",
    // "hold=PATH". False, with the config unchanged, for an item it does not understand.
    [[nodiscard]] bool ApplyPlan(std::string_view plan);

    // The variables that select the image recorder in place of the real one:
    // KORVANTEL_IMAGE_RECORDER (the folder; the recorder is selected when it is not empty),
    // KORVANTEL_IMAGE_RECORDER_NAME, KORVANTEL_IMAGE_RECORDER_MAX_SPEED and
    // KORVANTEL_IMAGE_RECORDER_PLAN.
    [[nodiscard]] static bool IsSelected();
    // Empty when a variable is malformed.
    [[nodiscard]] static std::optional<ImageRecorderConfig> FromEnvironment();
};
