// An ALSA control plugin that plays a small sound card's mixer for the tests of the ALSA mixer
// backend: a stereo "Capture" element, a mono "Mic" capture element, a playback-only "Master" and
// an "Input Source" enumeration. Its values live as long as the plugin stays loaded.

#include <array>
#include <cstring>
#include <vector>

#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

namespace {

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

std::vector<TestControl> &Controls()
{
    static std::vector<TestControl> s_vControls = {
        { "Master Playback Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 87, {}, { 40, 40 } },
        { "Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 63, {}, { 10, 20 } },
        { "Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 2, 0, 1, {}, { 0, 0 } },
        { "Mic Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 1, 0, 31, {}, { 5, 0 } },
        { "Mic Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 1, 0, 1, {}, { 1, 0 } },
        { "Input Source", SND_CTL_ELEM_TYPE_ENUMERATED, 1, 0, 0, { "Mic", "Line", "Front Mic" },
            { 0, 0 } },
    };
    return s_vControls;
}

TestControl *Control(snd_ctl_ext_key_t key)
{
    return key < Controls().size() ? &Controls()[key] : nullptr;
}

int ElemCount(snd_ctl_ext_t *)
{
    return static_cast<int>(Controls().size());
}

int ElemList(snd_ctl_ext_t *, unsigned nOffset, snd_ctl_elem_id_t *pId)
{
    if (nOffset >= Controls().size())
        return -EINVAL;
    snd_ctl_elem_id_set_interface(pId, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(pId, Controls()[nOffset].pszName);
    return 0;
}

snd_ctl_ext_key_t FindElem(snd_ctl_ext_t *, const snd_ctl_elem_id_t *pId)
{
    const char *pszName = snd_ctl_elem_id_get_name(pId);
    for (size_t i = 0; i < Controls().size(); ++i) {
        if (std::strcmp(Controls()[i].pszName, pszName) == 0)
            return i;
    }
    const unsigned nNumId = snd_ctl_elem_id_get_numid(pId);
    if (pszName[0] == '\0' && nNumId >= 1 && nNumId <= Controls().size())
        return nNumId - 1;
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

int GetAttribute(
    snd_ctl_ext_t *, snd_ctl_ext_key_t key, int *pType, unsigned *pAccess, unsigned *pCount)
{
    const TestControl *pControl = Control(key);
    if (!pControl)
        return -EINVAL;
    *pType = pControl->type;
    *pAccess = SND_CTL_EXT_ACCESS_READWRITE;
    *pCount = pControl->nCount;
    return 0;
}

int GetIntegerInfo(
    snd_ctl_ext_t *, snd_ctl_ext_key_t key, long *pMinimum, long *pMaximum, long *pStep)
{
    const TestControl *pControl = Control(key);
    if (!pControl)
        return -EINVAL;
    *pMinimum = pControl->nMinimum;
    *pMaximum = pControl->nMaximum;
    *pStep = 1;
    return 0;
}

int GetEnumeratedInfo(snd_ctl_ext_t *, snd_ctl_ext_key_t key, unsigned *pItems)
{
    const TestControl *pControl = Control(key);
    if (!pControl)
        return -EINVAL;
    *pItems = static_cast<unsigned>(pControl->vItems.size());
    return 0;
}

int GetEnumeratedName(
    snd_ctl_ext_t *, snd_ctl_ext_key_t key, unsigned nItem, char *pszName, size_t nMaxLength)
{
    const TestControl *pControl = Control(key);
    if (!pControl || nItem >= pControl->vItems.size() || nMaxLength == 0)
        return -EINVAL;
    std::strncpy(pszName, pControl->vItems[nItem], nMaxLength - 1);
    pszName[nMaxLength - 1] = '\0';
    return 0;
}

int ReadInteger(snd_ctl_ext_t *, snd_ctl_ext_key_t key, long *pValues)
{
    const TestControl *pControl = Control(key);
    if (!pControl)
        return -EINVAL;
    for (unsigned i = 0; i < pControl->nCount; ++i)
        pValues[i] = pControl->values[i];
    return 0;
}

int ReadEnumerated(snd_ctl_ext_t *, snd_ctl_ext_key_t key, unsigned *pItems)
{
    const TestControl *pControl = Control(key);
    if (!pControl)
        return -EINVAL;
    for (unsigned i = 0; i < pControl->nCount; ++i)
        pItems[i] = static_cast<unsigned>(pControl->values[i]);
    return 0;
}

int WriteInteger(snd_ctl_ext_t *, snd_ctl_ext_key_t key, long *pValues)
{
    TestControl *pControl = Control(key);
    if (!pControl)
        return -EINVAL;
    for (unsigned i = 0; i < pControl->nCount; ++i) {
        if (pValues[i] < pControl->nMinimum || pValues[i] > pControl->nMaximum)
            return -EINVAL;
        pControl->values[i] = pValues[i];
    }
    return 1;
}

int WriteEnumerated(snd_ctl_ext_t *, snd_ctl_ext_key_t key, unsigned *pItems)
{
    TestControl *pControl = Control(key);
    if (!pControl)
        return -EINVAL;
    for (unsigned i = 0; i < pControl->nCount; ++i) {
        if (pItems[i] >= pControl->vItems.size())
            return -EINVAL;
        pControl->values[i] = pItems[i];
    }
    return 1;
}

void Close(snd_ctl_ext_t *pExt)
{
    delete pExt;
}

snd_ctl_ext_callback_t MakeCallbacks()
{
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

const snd_ctl_ext_callback_t s_callbacks = MakeCallbacks();

} // namespace

extern "C" {

int _snd_ctl_korvantel_test_open(
    snd_ctl_t **ppHandle, const char *pszName, snd_config_t *, snd_config_t *, int nMode)
{
    auto *pExt = new snd_ctl_ext_t {};
    pExt->version = SND_CTL_EXT_VERSION;
    pExt->card_idx = 0;
    std::strcpy(pExt->id, "KorvantelTest");
    std::strcpy(pExt->driver, "korvantel_test");
    std::strcpy(pExt->name, "Korvantel Test");
    std::strcpy(pExt->longname, "Korvantel Test Card");
    std::strcpy(pExt->mixername, "Korvantel Test Mixer");
    pExt->poll_fd = -1;
    pExt->callback = &s_callbacks;
    const int nResult = snd_ctl_ext_create(pExt, pszName, nMode);
    if (nResult < 0) {
        delete pExt;
        return nResult;
    }
    *ppHandle = pExt->handle;
    return 0;
}

SND_CTL_PLUGIN_SYMBOL(korvantel_test)
}
