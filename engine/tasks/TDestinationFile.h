#pragma once

#include "engine/base/FileStream.h"
#include "engine/tasks/TWriteBehind.h"

#include <cstdint>
#include <memory>
#include <string>

// The file that an import or export writes, made so that a failure never touches what stands
// at the destination. Create checks the destination against the source, then makes a new
// temporary file in the destination's folder; the task writes that file through Stream() and
// Commit puts it in place: written to the disk, closed with its errors checked, and renamed
// over the destination in one step. Without a successful Commit (a failure, a Cancel, an
// exception) the destructor removes the temporary file, and the destination keeps every byte.
// While the file is written, TWriteBehind hands what has been written to the disk, and
// KeepPace holds the writer while too much is not yet there, so that the progress follows the
// disk and Commit's flush waits only for the last moments' data. Both ask the stop question
// given to Create between the pieces of their wait, and Commit asks it once more just before
// the rename: a stop at any moment before it leaves the destination as it was.
// A scratch file of the editor is the exception: see Kind.
// Owned by one task on one thread at a time; it posts nothing.
class TDestinationFile
{
public:
    enum class Kind
    {
        // The user's file (an imported track, an export): written beside, flushed, renamed.
        User,
        // A file that the chain made empty for the editor, which deletes it again: written in
        // place and never flushed, as durability buys it nothing and the flushes and the rename
        // over it cost the user a disk write of the whole sound. Commit closes it; without a
        // Commit it keeps what was written, for the chain's owner to delete.
        Scratch,
    };

    ~TDestinationFile();

    TDestinationFile(const TDestinationFile &) = delete;
    TDestinationFile &operator=(const TDestinationFile &) = delete;

    // Null when strPath names the source, however reached (a link, another hard link), when
    // something other than a regular file stands there, when the file there may not be
    // written, or when no file can be made in its folder. The tasks report all of these with
    // their open-failure text.
    // A scratch file must exist (it is emptied); a user's file may be new.
    // isStopped is the writing task's stop flag; empty, nothing stops the file but a failure.
    [[nodiscard]] static std::unique_ptr<TDestinationFile> Create(const std::string &strPath,
        const FileIdentity &source, Kind kind = Kind::User, TWriteBehind::StopQuery isStopped = {});

    // The one same-file rule of every task that writes beside a source: true when strPath
    // names the source's file. A path that cannot be examined names no file, so it is false.
    [[nodiscard]] static bool IsSource(const std::string &strPath, const FileIdentity &source);

    // For the tasks that write in place (the copy tasks, whose chains write only new names):
    // opens strPath in mode, never the source. The source is looked for before the open, so
    // that not even an open for writing reaches it, and again after it, in case the name was
    // replaced in between. Contents are kept: the caller empties the file when it must. Null
    // when refused or when the open fails.
    [[nodiscard]] static std::unique_ptr<FileStream> OpenInPlace(
        const std::string &strPath, FileStream::Mode mode, const FileIdentity &source);

    // What a rename to strPath replaces: the file a link there points to rather than the link,
    // so that a link the user chose as the destination goes on pointing at the new contents.
    [[nodiscard]] static std::string ReplacedPath(const std::string &strPath);

    // Puts strComplete, a file written whole by someone else, in place of strPath as Commit
    // puts a temporary file: refused where Create refuses a user's file, given the replaced
    // file's permissions, flushed, renamed over it in one step and the folder flushed. The name
    // holds the old file or the new one at every moment. strComplete must stand in the folder
    // of ReplacedPath(strPath); it is left where it is when false is returned, also when
    // isStopped answers true before the rename.
    [[nodiscard]] static bool Replace(const std::string &strComplete, const std::string &strPath,
        const TWriteBehind::StopQuery &isStopped = {});

    // The temporary file (a scratch file itself); positions, reads and writes as any
    // FileStream. Valid until Commit.
    [[nodiscard]] FileStream &Stream() { return *m_pStream; }
    // The destination, the name that Commit replaces.
    [[nodiscard]] const std::string &Path() const { return m_strPath; }
    [[nodiscard]] const std::string &TemporaryPath() const { return m_strTemporary; }

    // Called by the writer after each piece: waits while too much of what was written is not
    // yet on the disk. False when the task was stopped, before or during the wait. A scratch
    // file never waits.
    [[nodiscard]] bool KeepPace();
    // The most that the writer should put in one piece, so that KeepPace holds within bounds.
    [[nodiscard]] std::int64_t PieceBytes() const;

    // Flushes to the disk, closes and renames over the destination. False when any of these
    // fails, or when the task was stopped before the rename: the temporary file is then
    // removed and the destination left as it was. After a Commit, successful or not, Stream()
    // is no longer valid. A scratch file is only closed.
    [[nodiscard]] bool Commit();

    // Flushes to the disk that destination files of this process have asked for so far, from
    // any thread: how tests see which files are made durable.
    [[nodiscard]] static std::uint64_t DiskFlushCount();

    static constexpr int s_nWriteBehindMs = TWriteBehind::s_nPeriodMs;

private:
    TDestinationFile(std::string strPath, std::string strTemporary,
        std::unique_ptr<FileStream> pStream, Kind kind, TWriteBehind::StopQuery isStopped);
    [[nodiscard]] static std::unique_ptr<TDestinationFile> CreateScratch(
        const std::string &strPath, const FileIdentity &source, TWriteBehind::StopQuery isStopped);
    // Closes the file and removes a user's temporary file, once.
    void Discard();
    // Ends the writing behind, once; false when one of its flushes failed.
    bool StopWriteBehind();
    [[nodiscard]] bool IsStopped() const;

    std::string m_strPath;
    std::string m_strTemporary;
    std::unique_ptr<FileStream> m_pStream;
    const Kind m_kind;
    bool m_bCommitted = false;
    bool m_bDiscarded = false;

    const TWriteBehind::StopQuery m_isStopped;
    // None for a scratch file, or when the temporary file could not be opened twice.
    std::unique_ptr<TWriteBehind> m_pWriteBehind;
};
