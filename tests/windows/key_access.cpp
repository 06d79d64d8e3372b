// Takes from every user, or gives back, the right to write a key below HKEY_CLASSES_ROOT, as a
// standard user meets the machine's keys on Windows; Wine heeds a key's access list.
//   key_access deny|allow <path below HKEY_CLASSES_ROOT>
#include <windows.h>

#include <aclapi.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: key_access deny|allow <path below HKEY_CLASSES_ROOT>\n", stderr);
    return 2;
  }
  const bool deny = std::wstring(argv[1]) == L"deny";
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, argv[2], 0, WRITE_DAC | READ_CONTROL, &key);
  if (status != ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot open the key: error %ld\n", long(status));
    return 1;
  }
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  EXPLICIT_ACCESSW access{};
  // Denied, the key can still be read and its access list changed back.
  access.grfAccessPermissions = deny ? KEY_READ | WRITE_DAC : KEY_ALL_ACCESS;
  access.grfAccessMode = SET_ACCESS;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
  PACL list = nullptr;
  SetEntriesInAclW(1, &access, nullptr, &list);
  status = static_cast<LSTATUS>(
      SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                      nullptr, nullptr, list, nullptr));
  LocalFree(list);
  FreeSid(everyone);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS)
    std::fprintf(stderr, "cannot set the access list: error %ld\n", long(status));
  return status == ERROR_SUCCESS ? 0 : 1;
}
