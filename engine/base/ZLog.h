#pragma once

// Diagnostic trace call: level 0 trace, 1 note, 2 failure. Deliberately records nothing;
// the calls document the code's steps and cost nothing.
template <class... TArgs>
inline void ZLog(int /*nLevel*/, const char * /*pszFunction*/, const char * /*pszFormat*/,
    const TArgs &.../*args*/)
{
}
