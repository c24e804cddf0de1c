// An ALSA control plugin that plays a sound card's mixer for the tests of the ALSA mixer backend:
// a small card whose capture elements are its inputs, or a typical HDA codec whose inputs are
// the items of an "Input Source" enumeration.

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

namespace {

// One mixer element; values holds at most two channels and nCount says how many are used; for an
// enumeration a value is an item index into vItems and the range fields go unused.
struct TestControl
{
    const char *pszName;
    snd_ctl_elem_type_t type;
    unsigned nCount;
    long nMinimum;
    long nMaximum;
    std::vector<const char *> vItems;
    std::array<long, 2> values;
};

using TestControls = std::vector<TestControl>;

// A small card whose capture elements are its inputs.
TestControls ElementsCard()
{
    // Each call builds a fresh copy of the initial values; CardOf keeps the copy that tests then
    // change.
    return {
        { "Master Playback Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 87, {}, { 40, 40 } },
        { "Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 63, {}, { 10, 20 } },
        { "Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 2, 0, 1, {}, { 0, 0 } },
        { "Mic Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 1, 0, 31, {}, { 5, 0 } },
        { "Mic Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 1, 0, 1, {}, { 1, 0 } },
    };
}

// A typical HDA codec: an enumeration picks the input, one capture volume sets its level and
// the boost stages are volumes of their own.
TestControls HdaCodec()
{
    // The Input Source enumeration has one value, starting at item 0, "Mic".
    return {
        { "Master Playback Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 87, {}, { 40, 40 } },
        { "Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 63, {}, { 10, 20 } },
        { "Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 2, 0, 1, {}, { 0, 0 } },
        { "Mic Boost Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 3, {}, { 0, 0 } },
        { "Internal Mic Boost Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 3, {}, { 0, 0 } },
        { "Input Source", SND_CTL_ELEM_TYPE_ENUMERATED, 1, 0, 0, { "Mic", "Internal Mic", "Line" },
            { 0, 0 } },
    };
}

// The values of every card the process has opened, by the "key" of its configuration: a test
// that names a new key starts from the model's own values, and keeps them as long as it uses
// the key, however often the card is opened and closed.
TestControls &CardOf(const std::string &strKey, bool bHda)
{
    // Lives for the process, so a card's values outlive each open and close of the control device.
    static std::map<std::string, TestControls> s_mapCards;
    // The model is part of the map key, so the same key under "elements" and "hda" gives two
    // separate cards.
    const std::string strCard = (bHda ? "hda:" : "elements:") + strKey;
    const auto it = s_mapCards.find(strCard);
    if (it != s_mapCards.end())
        return it->second;
    // References into a std::map stay valid when later cards are inserted, so the pointer each
    // open stores in private_data keeps pointing at its card.
    return s_mapCards.emplace(strCard, bHda ? HdaCodec() : ElementsCard()).first->second;
}

TestControls &Controls(snd_ctl_ext_t *pExt)
{
    return *static_cast<TestControls *>(pExt->private_data);
}

// A key is an index into the card's element vector; a key out of range gives nullptr, which every
// callback turns into -EINVAL.
TestControl *Control(snd_ctl_ext_t *pExt, snd_ctl_ext_key_t key)
{
    return key < Controls(pExt).size() ? &Controls(pExt)[key] : nullptr;
}

int ElemCount(snd_ctl_ext_t *pExt)
{
    return static_cast<int>(Controls(pExt).size());
}

// Reports the element at an index by interface and name only.
int ElemList(snd_ctl_ext_t *pExt, unsigned nOffset, snd_ctl_elem_id_t *pId)
{
    if (nOffset >= Controls(pExt).size())
        return -EINVAL;
    snd_ctl_elem_id_set_interface(pId, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(pId, Controls(pExt)[nOffset].pszName);
    return 0;
}

// Looks an element up by name first; an id with an empty name falls back to its numid, which is
// 1-based, so numid 3 gives key 2.
snd_ctl_ext_key_t FindElem(snd_ctl_ext_t *pExt, const snd_ctl_elem_id_t *pId)
{
    const char *pszName = snd_ctl_elem_id_get_name(pId);
    for (size_t i = 0; i < Controls(pExt).size(); ++i) {
        if (std::strcmp(Controls(pExt)[i].pszName, pszName) == 0)
            return i;
    }
    const unsigned nNumId = snd_ctl_elem_id_get_numid(pId);
    if (pszName[0] == '\0' && nNumId >= 1 && nNumId <= Controls(pExt).size())
        return nNumId - 1;
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

// Every element is read-write and has as many channels as its nCount.
int GetAttribute(
    snd_ctl_ext_t *pExt, snd_ctl_ext_key_t key, int *pType, unsigned *pAccess, unsigned *pCount)
{
    const TestControl *pControl = Control(pExt, key);
    if (!pControl)
        return -EINVAL;
    *pType = pControl->type;
    *pAccess = SND_CTL_EXT_ACCESS_READWRITE;
    *pCount = pControl->nCount;
    return 0;
}

int GetIntegerInfo(
    snd_ctl_ext_t *pExt, snd_ctl_ext_key_t key, long *pMinimum, long *pMaximum, long *pStep)
{
    const TestControl *pControl = Control(pExt, key);
    if (!pControl)
        return -EINVAL;
    *pMinimum = pControl->nMinimum;
    *pMaximum = pControl->nMaximum;
    *pStep = 1;
    return 0;
}

int GetEnumeratedInfo(snd_ctl_ext_t *pExt, snd_ctl_ext_key_t key, unsigned *pItems)
{
    const TestControl *pControl = Control(pExt, key);
    if (!pControl)
        return -EINVAL;
    *pItems = static_cast<unsigned>(pControl->vItems.size());
    return 0;
}

// nMaxLength 0 is refused because the copy below writes at index nMaxLength - 1.
int GetEnumeratedName(
    snd_ctl_ext_t *pExt, snd_ctl_ext_key_t key, unsigned nItem, char *pszName, size_t nMaxLength)
{
    const TestControl *pControl = Control(pExt, key);
    if (!pControl || nItem >= pControl->vItems.size() || nMaxLength == 0)
        return -EINVAL;
    std::strncpy(pszName, pControl->vItems[nItem], nMaxLength - 1);
    // std::strncpy does not terminate a truncated copy, so the last byte is set to the terminator.
    pszName[nMaxLength - 1] = '\0';
    return 0;
}

// Serves the boolean switches as well as the integer volumes, as no separate boolean callback is
// set.
int ReadInteger(snd_ctl_ext_t *pExt, snd_ctl_ext_key_t key, long *pValues)
{
    const TestControl *pControl = Control(pExt, key);
    if (!pControl)
        return -EINVAL;
    for (unsigned i = 0; i < pControl->nCount; ++i)
        pValues[i] = pControl->values[i];
    return 0;
}

int ReadEnumerated(snd_ctl_ext_t *pExt, snd_ctl_ext_key_t key, unsigned *pItems)
{
    const TestControl *pControl = Control(pExt, key);
    if (!pControl)
        return -EINVAL;
    for (unsigned i = 0; i < pControl->nCount; ++i)
        pItems[i] = static_cast<unsigned>(pControl->values[i]);
    return 0;
}

// Each channel is checked against the element's range before it is stored; a value outside it ends
// the write with -EINVAL.
int WriteInteger(snd_ctl_ext_t *pExt, snd_ctl_ext_key_t key, long *pValues)
{
    TestControl *pControl = Control(pExt, key);
    if (!pControl)
        return -EINVAL;
    for (unsigned i = 0; i < pControl->nCount; ++i) {
        if (pValues[i] < pControl->nMinimum || pValues[i] > pControl->nMaximum)
            return -EINVAL;
        pControl->values[i] = pValues[i];
    }
    // Returns 1, reporting a changed value, even when the new values equal the old ones.
    return 1;
}

int WriteEnumerated(snd_ctl_ext_t *pExt, snd_ctl_ext_key_t key, unsigned *pItems)
{
    TestControl *pControl = Control(pExt, key);
    if (!pControl)
        return -EINVAL;
    for (unsigned i = 0; i < pControl->nCount; ++i) {
        // An item index must be below the item count: with three items, 0 to 2.
        if (pItems[i] >= pControl->vItems.size())
            return -EINVAL;
        pControl->values[i] = pItems[i];
    }
    return 1;
}

void Close(snd_ctl_ext_t *pExt)
{
    // Frees only the handle structure made in open; the card's values stay in the map.
    delete pExt;
}

snd_ctl_ext_callback_t MakeCallbacks()
{
    // Zero-initialised, so callbacks not set here, such as event handling, stay null.
    snd_ctl_ext_callback_t callbacks {};
    callbacks.close = Close;
    callbacks.elem_count = ElemCount;
    callbacks.elem_list = ElemList;
    callbacks.find_elem = FindElem;
    callbacks.get_attribute = GetAttribute;
    callbacks.get_integer_info = GetIntegerInfo;
    callbacks.get_enumerated_info = GetEnumeratedInfo;
    callbacks.get_enumerated_name = GetEnumeratedName;
    callbacks.read_integer = ReadInteger;
    callbacks.read_enumerated = ReadEnumerated;
    callbacks.write_integer = WriteInteger;
    callbacks.write_enumerated = WriteEnumerated;
    return callbacks;
}

// Built once and shared by every opened handle through its callback pointer.
const snd_ctl_ext_callback_t s_callbacks = MakeCallbacks();

} // namespace

extern "C" {

// Configuration: model "hda" or "elements" (the default), key "any text" (see CardOf).
int _snd_ctl_korvantel_test_open(
    snd_ctl_t **ppHandle, const char *pszName, snd_config_t *, snd_config_t *pConf, int nMode)
{
    std::string strKey;
    bool bHda = false;
    snd_config_iterator_t it;
    snd_config_iterator_t next;
    // Only string settings are read; "key" selects the card, "model" is HDA only for "hda", and
    // other ids are ignored, so a missing key means the empty key and a missing model means
    // "elements".
    snd_config_for_each(it, next, pConf)
    {
        snd_config_t *pNode = snd_config_iterator_entry(it);
        const char *pszId = nullptr;
        const char *pszValue = nullptr;
        if (snd_config_get_id(pNode, &pszId) < 0 || snd_config_get_string(pNode, &pszValue) < 0)
            continue;
        if (std::strcmp(pszId, "key") == 0)
            strKey = pszValue;
        else if (std::strcmp(pszId, "model") == 0)
            bHda = std::strcmp(pszValue, "hda") == 0;
    }
    // Freed by Close once the handle is closed, or just below if creating the control fails.
    auto *pExt = new snd_ctl_ext_t {};
    pExt->private_data = &CardOf(strKey, bHda);
    pExt->version = SND_CTL_EXT_VERSION;
    pExt->card_idx = 0;
    std::strcpy(pExt->id, "KorvantelTest");
    std::strcpy(pExt->driver, "korvantel_test");
    std::strcpy(pExt->name, "Korvantel Test");
    std::strcpy(pExt->longname, "Korvantel Test Card");
    std::strcpy(pExt->mixername, "Korvantel Test Mixer");
    // No file descriptor, so the plugin offers nothing to poll for events.
    pExt->poll_fd = -1;
    pExt->callback = &s_callbacks;
    // Registers the plugin and fills pExt->handle, the handle given back to the caller.
    const int nResult = snd_ctl_ext_create(pExt, pszName, nMode);
    if (nResult < 0) {
        delete pExt;
        return nResult;
    }
    *ppHandle = pExt->handle;
    return 0;
}

// Exports the symbol ALSA checks when it loads this open function for the plugin type
// korvantel_test.
SND_CTL_PLUGIN_SYMBOL(korvantel_test)
}
