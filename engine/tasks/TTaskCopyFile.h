#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TTask.h"
#include "engine/tasks/TWriteBehind.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Copies a file byte for byte, 32,768 bytes a unit. The source key is read when the task is
// added (Prepare, on the adding thread), the destination key when it runs (worker thread).
// The destination is never the source and never reached through a link; a finished copy is
// flushed to the disk and closed, with both checked, before the task reports success. The copy
// is handed to the disk while it is made and keeps the disk's pace (TWriteBehind), so that a
// stop is heard until the copy is complete.
class TTaskCopyFile : public TTask
{
public:
    TTaskCopyFile(const std::string &srcKey, const std::string &dstKey);
    ~TTaskCopyFile() override;

    void Prepare() override;
    void DoTask() override;
    [[nodiscard]] std::int32_t GetTotal() const override { return m_nTotal; }
    [[nodiscard]] std::int32_t GetDone() const override { return m_nDone; }
    [[nodiscard]] bool IsDone() const override { return m_nDone >= m_nTotal; }

protected:
    // Puts the finished copy on the disk and closes it; throws FileStreamError when either
    // fails. Not called after a failure or a stop.
    virtual void CloseDestination(FileStream &stream);

private:
    void Fail(const std::string &text);
    // Creates or empties the destination unless it is the source itself; false after a failure.
    bool OpenDestination();

    std::string m_strError;
    const std::string m_strSrcKey;
    const std::string m_strDstKey;
    std::string m_strSrcPath;
    std::string m_strDstPath;
    std::atomic<std::int32_t> m_nTotal { 0 };
    std::atomic<std::int32_t> m_nDone { 0 };
    std::unique_ptr<FileStream> m_pSrc;
    std::int64_t m_nSrcSize = 0;
    std::unique_ptr<FileStream> m_pDst;
    std::unique_ptr<TWriteBehind> m_pWriteBehind;
    std::vector<std::uint8_t> m_vBuffer;
};

using TTaskCopyFilePtr = ZBaseObjectTypedPtr<TTaskCopyFile>;
