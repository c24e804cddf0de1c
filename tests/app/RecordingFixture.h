#pragma once

#include "app/TMainWindow.h"
#include "engine/base/TAppRegistry.h"
#include "tests/app/MainWindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <vector>

// A main window on the in-memory recorder, with helpers that play the sound card's part and
// read back what landed in the track folder.
class RecordingFixture : public MainWindowFixture
{
protected:
    static constexpr std::size_t kBufferBytes = 16384;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        AddCard(L"Card A", { L"Microphone" });
        // No start-up tip may open over a test that lets the update timer run.
        TAppRegistry::SetShowStartUpTips(false);
    }

    // The device fills one buffer with the bytes; the window then handles its messages.
    void Feed(std::span<const std::uint8_t> bytes)
    {
        ASSERT_TRUE(m_pDevice->FillBuffer(bytes)) << "the recorder had no buffer queued";
        QCoreApplication::sendPostedEvents();
    }

    // Bytes without repeating patterns, so that a lost, doubled or shifted frame shows.
    static std::vector<std::uint8_t> KnownBytes(std::size_t nBytes, unsigned nSeed)
    {
        std::mt19937 generator(nSeed);
        std::vector<std::uint8_t> bytes(nBytes);
        for (std::uint8_t &byte : bytes)
            byte = static_cast<std::uint8_t>(generator() >> 24);
        return bytes;
    }

    // Frames of the track format, each given as its left and right sample.
    static std::vector<std::uint8_t> Frames(const std::vector<std::pair<int, int>> &vFrames)
    {
        std::vector<std::uint8_t> bytes;
        for (const auto &[nLeft, nRight] : vFrames)
            for (const int nSample : { nLeft, nRight }) {
                bytes.push_back(static_cast<std::uint8_t>(nSample & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>((nSample >> 8) & 0xFF));
            }
        return bytes;
    }

    [[nodiscard]] QString TrackPath(const QString &strName) const
    {
        return QDir(m_pWindow->TrackDir()).filePath(strName);
    }

    [[nodiscard]] std::vector<std::uint8_t> TrackBytes(const QString &strName) const
    {
        QFile file(TrackPath(strName));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return { bytes.begin(), bytes.end() };
    }

    static std::uint32_t Le32(const std::vector<std::uint8_t> &bytes, std::size_t nAt)
    {
        return bytes[nAt] | bytes[nAt + 1] << 8 | bytes[nAt + 2] << 16
            | static_cast<std::uint32_t>(bytes[nAt + 3]) << 24;
    }

    static std::vector<std::uint8_t> Concat(
        std::initializer_list<std::span<const std::uint8_t>> vParts)
    {
        std::vector<std::uint8_t> all;
        for (const auto part : vParts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    // Writes a WAV file of the given format whose header says nDataBytes of data, followed by
    // nHeld zero bytes (as many as it says when -1; sparse, so gigabytes take no room).
    static void WriteWav(const QString &strPath, int nChannels, int nRate, int nBits,
        std::uint32_t nDataBytes, std::int64_t nHeld = -1)
    {
        std::vector<std::uint8_t> bytes;
        const auto put = [&](std::uint32_t nValue, int nSize) {
            for (int i = 0; i < nSize; ++i)
                bytes.push_back(static_cast<std::uint8_t>(nValue >> (8 * i)));
        };
        const auto id = [&](const char *psz) { bytes.insert(bytes.end(), psz, psz + 4); };
        const std::uint32_t nAlign = static_cast<std::uint32_t>(nChannels * nBits / 8);
        id("RIFF");
        put(nDataBytes + 36, 4);
        id("WAVE");
        id("fmt ");
        put(16, 4);
        put(1, 2);
        put(static_cast<std::uint32_t>(nChannels), 2);
        put(static_cast<std::uint32_t>(nRate), 4);
        put(static_cast<std::uint32_t>(nRate) * nAlign, 4);
        put(nAlign, 2);
        put(static_cast<std::uint32_t>(nBits), 2);
        id("data");
        put(nDataBytes, 4);
        WriteBytes(strPath, bytes);
        std::filesystem::resize_file(QFile::encodeName(strPath).toStdString(),
            bytes.size() + static_cast<std::uintmax_t>(nHeld < 0 ? nDataBytes : nHeld));
    }

    static void WriteBytes(const QString &strPath, const std::vector<std::uint8_t> &bytes)
    {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strPath.toStdString();
        ASSERT_EQ(file.write(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qint64>(bytes.size())),
            static_cast<qint64>(bytes.size()));
    }
};
