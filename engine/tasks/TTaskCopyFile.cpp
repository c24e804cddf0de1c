#include "engine/tasks/TTaskCopyFile.h"

#include "engine/base/ZLog.h"
#include "engine/tasks/TDestinationFile.h"

#include <algorithm>
#include <exception>

namespace {

constexpr std::int64_t s_nBlockBytes = 32768;

const char *const s_pszOpenDestination = "Error creating or opening the destination file";
const char *const s_pszReadData = "Error reading data from source";
const char *const s_pszWriteData = "Error writing data to destination";

} // namespace

TTaskCopyFile::TTaskCopyFile(const std::string &srcKey, const std::string &dstKey)
    : m_strSrcKey(srcKey)
    , m_strDstKey(dstKey)
    , m_vBuffer(s_nBlockBytes)
{ }

TTaskCopyFile::~TTaskCopyFile() = default;

void TTaskCopyFile::Prepare()
{
    m_strSrcPath = GetPropString(m_strSrcKey);
    m_pSrc = FileStream::Open(m_strSrcPath, FileStream::Mode::ReadOnly);
    try {
        if (m_pSrc)
            m_nSrcSize = m_pSrc->Size();
    } catch (const FileStreamError &) {
        m_pSrc.reset();
    }
    if (!m_pSrc) {
        m_strError = "Error reading source file";
        return;
    }
    m_nTotal = ClampUnits((m_nSrcSize + 1) / s_nBlockBytes + 1);
}

void TTaskCopyFile::Fail(const std::string &text)
{
    if (m_strError.empty())
        m_strError = text;
    SetStatus(text);
}

bool TTaskCopyFile::OpenDestination()
{
    m_strDstPath = GetPropString(m_strDstKey);
    if (m_strDstPath.empty()) {
        Fail("Error getting the destination file");
        return false;
    }
    // Never the source under another name, and never through a link: the Save chain claims
    // its alias first, and a link put there since must not lead the copy anywhere else.
    try {
        m_pDst = TDestinationFile::OpenInPlace(
            m_strDstPath, FileStream::Mode::OpenOrCreateNoFollow, m_pSrc->Identity());
        if (m_pDst) {
            m_pDst->SetSize(0);
            m_pWriteBehind = TWriteBehind::Start(*m_pDst);
            return true;
        }
    } catch (const FileStreamError &) { }
    m_pDst.reset();
    Fail(s_pszOpenDestination);
    return false;
}

void TTaskCopyFile::CloseDestination(FileStream &stream)
{
    stream.Flush();
    stream.Close();
}

void TTaskCopyFile::DoTask()
{
    ZLog(0, "TTaskCopyFile::DoTask", "Task %d", GetId());
    // The source is closed once the task has run; a chain started again cannot copy it anew.
    if (m_strError.empty() && !m_pSrc)
        m_strError = "Error reading source file";
    if (!m_strError.empty())
        SetStatus(m_strError);
    else if (OpenDestination()) {
        const TWriteBehind::StopQuery isStopped = [this] { return IsStopped(); };
        PostProgress();
        std::int64_t nPosition = 0;
        while (m_strError.empty() && !IsStopped() && nPosition < m_nSrcSize) {
            const auto nBytes =
                static_cast<std::size_t>(std::min(m_nSrcSize - nPosition, s_nBlockBytes));
            std::size_t nRead = 0;
            try {
                m_pSrc->Seek(nPosition);
                nRead = m_pSrc->Read(m_vBuffer.data(), nBytes);
            } catch (const std::exception &) {
                Fail(s_pszReadData);
            }
            // A source that shrank would otherwise be read again without end.
            if (nRead == 0 && m_strError.empty())
                Fail(s_pszReadData);
            if (nRead > 0 && m_strError.empty()) {
                try {
                    m_pDst->Seek(nPosition);
                    m_pDst->Write(m_vBuffer.data(), nRead);
                } catch (const std::exception &) {
                    Fail(s_pszWriteData);
                }
            }
            nPosition += static_cast<std::int64_t>(nRead);
            // The whole count only once the copy is on the disk.
            m_nDone = std::min(ClampUnits((nPosition + 1) / s_nBlockBytes + 1), m_nTotal - 1);
            PostProgress();
            // A stop during the wait for the disk ends the loop through its condition.
            if (m_pWriteBehind)
                (void)m_pWriteBehind->KeepPace(isStopped);
        }
        // The Save chain puts the copy in place of the target next: it must be on the disk by
        // then, written out in pieces that a Cancel can end, and a close that fails (a network
        // file system reports late) is a failed write.
        const bool bOnDisk = !m_pWriteBehind || m_pWriteBehind->Drain(isStopped);
        if (m_pWriteBehind && !m_pWriteBehind->Stop())
            Fail(s_pszWriteData);
        m_pWriteBehind.reset();
        try {
            if (bOnDisk && m_strError.empty() && !IsStopped())
                CloseDestination(*m_pDst);
        } catch (const std::exception &) {
            Fail(s_pszWriteData);
        }
    }
    if (m_nDone < m_nTotal) {
        m_nDone = m_nTotal.load();
        PostProgress();
    }
    m_pWriteBehind.reset();
    m_pSrc.reset();
    m_pDst.reset();
    PostFinished();
}
