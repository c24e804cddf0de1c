#pragma once

#include "platform/burn/BurnDeviceLibrary.h"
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
    // The device commands.
    Start,
    CreateDevice,
    UnitReady,
    Underrun,
    EnableUnderrun,
    Speeds,
    SetSpeeds,
    Calibration,
    WriteTrack,
    TrackInfo,
    DiscInfo,
    Probe,
    CloseSession,
    Eject,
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

    // The recorder's SCSI address and device node for the device commands.
    BurnDeviceAddress address { 9, 0, 0, 0 };
    std::string strDriveName;
    // A CD reader (not a recorder) listed beside the recorder, one target further.
    bool bReader = false;
    // The recorder writes no Track-At-Once.
    bool bNoTrackAtOnce = false;
    // Failing device commands give no error text.
    bool bEmptyErrors = false;
    // Creating a device succeeds but gives none.
    bool bEmptyDevice = false;
    // The blocks a blank disc holds (80 minutes unless the plan says otherwise).
    std::int64_t nDiscBlocks = std::int64_t { 80 } * 60 * 75;
    // The device commands tell a write speed of 0 once the disc is full, as drives do.
    bool bFullDiscSpeedZero = false;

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
    // properties, set-properties, create-track, add-blocks, close-track, and for the device
    // commands start, create-device, unit-ready, underrun, enable-underrun, speeds, set-speeds,
    // calibration, write-track, track-info, disc-info, probe, close-session, eject),
    // "delay-ms=N", "hold=PATH", "address=P,B,T,L", "drive=NODE", "reader", "no-tao",
    // "empty-error", "empty-device", "disc-blocks=N", "full-speed-0". False, with the config
    // unchanged, for an item it does not understand.
    [[nodiscard]] bool ApplyPlan(std::string_view plan);

    // The variables that select the image recorder in place of the real one:
    // KORVANTEL_IMAGE_RECORDER (the folder; the recorder is selected when it is not empty),
    // KORVANTEL_IMAGE_RECORDER_NAME, KORVANTEL_IMAGE_RECORDER_MAX_SPEED and
    // KORVANTEL_IMAGE_RECORDER_PLAN.
    [[nodiscard]] static bool IsSelected();
    // Empty when a variable is malformed.
    [[nodiscard]] static std::optional<ImageRecorderConfig> FromEnvironment();
};
