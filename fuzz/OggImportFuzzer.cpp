// Imports arbitrary bytes as an Ogg Vorbis file through the import task, decoder and resampler
// included; the converted frames are counted rather than stored. A failed import must leave the
// destination as it was.
#include "fuzz/MemoryFile.h"

#include "engine/formats/TTaskImportOgg.h"
#include "engine/tasks/TTaskDoer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Counts what it is given and gives up after 64 MiB, so that a stream of a very low rate, which
// turns a few frames into millions, keeps each run short.
class CountingImport : public TTaskImportOgg
{
public:
    using TTaskImportOgg::TTaskImportOgg;

protected:
    std::int32_t WriteFrames(FileStream &, std::int64_t, std::int64_t, const std::uint8_t *,
        std::int32_t nByteCount) override
    {
        if (nByteCount <= 0 || nByteCount > ((1 << 20) + 44100) * 4)
            std::abort(); // no block beyond about a million frames
        m_nBytes += nByteCount;
        if (m_nBytes > (std::int64_t(64) << 20))
            throw std::runtime_error("enough");
        return nByteCount;
    }

private:
    std::int64_t m_nBytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t nSize)
{
    static MemoryFile source("ogg-source");
    static const ScratchDestination destination("OggImportFuzzer", "destination.wav");
    source.Fill(pData, nSize);
    destination.Reset();

    // One engine for the whole run, without a window: it posts nothing. The task is attached to
    // it by hand and run on this thread, so that each input is finished when this returns and
    // no worker thread is started per input.
    static const TTTaskDoerPtr s_pDoer = [] {
        TTTaskDoerPtr pDoer = new TTaskDoer(0);
        pDoer->GetPropStore()->SetString("SrcFile", source.Path());
        pDoer->GetPropStore()->SetString("DstFile", destination.Path());
        return pDoer;
    }();
    s_pDoer->SetStatus("");
    ZBaseObjectTypedPtr<CountingImport> pImport = new CountingImport("SrcFile", "DstFile");
    pImport->SetDoer(s_pDoer.get());
    pImport->Prepare();
    pImport->DoTask();
    pImport->SetDoer(nullptr);
    const bool bSucceeded = s_pDoer->GetStatus().empty();
    if (bSucceeded && pImport->GetDone() != pImport->GetTotal())
        std::abort(); // success must end at 100 percent
    // The frames were only counted, so a success leaves just the header.
    if (bSucceeded ? destination.Contents().size() != 44 : !destination.Untouched())
        std::abort();
    return 0;
}
