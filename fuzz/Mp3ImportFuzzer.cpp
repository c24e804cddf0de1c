// libFuzzer target: the MP3 import task over arbitrary source bytes. Besides the sanitizers'
// findings it traps when an import that reports success leaves a header that does not count
// the frames behind it, and when one that fails changes the destination.
#include "fuzz/MemoryFile.h"

#include "engine/formats/TTaskImportMp3.h"
#include "engine/tasks/TTaskDoer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t nSize)
{
    static MemoryFile s_source("mp3-source");
    static const ScratchDestination s_destination("Mp3ImportFuzzer", "destination.wav");
    s_source.Fill(pData, nSize);
    s_destination.Reset();

    // One engine for the whole run, without a window: it posts nothing. The task is attached to
    // it by hand and run on this thread, so that no chain grows and no worker is started per
    // input.
    static const TTTaskDoerPtr s_pDoer = [] {
        TTTaskDoerPtr pDoer = new TTaskDoer(0);
        pDoer->GetPropStore()->SetString("SourceFile", s_source.Path());
        pDoer->GetPropStore()->SetString("SoundFile", s_destination.Path());
        return pDoer;
    }();
    s_pDoer->SetStatus("");
    TTaskImportMp3Ptr pImport = new TTaskImportMp3("SourceFile", "SoundFile");
    pImport->SetDoer(s_pDoer.get());
    pImport->Prepare();
    pImport->DoTask();
    pImport->SetDoer(nullptr);

    if (s_pDoer->GetStatus().empty() ? !s_destination.HoldsConsistentWav()
                                     : !s_destination.Untouched())
        __builtin_trap();
    return 0;
}
