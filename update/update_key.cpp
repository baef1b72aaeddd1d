#include "update/update_key.h"

// The publisher signs the download address with the private half; only this half ships.
const std::string g_updatePublicKey =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIICIjANBgkqhkiG9w0BAQEFAAOCAg8AMIICCgKCAgEApw3v/dlbxQZ/FuLSG9TU\n"
    "CVp/Pj+IZsh7Hfkt/vkjiqjj1n7Q+AwzxNljGo1IFpYvPR90ZBX+nsOQo27/RQBz\n"
    "ds91sSHT4N6a68hmOyw4x60fvGyJoEGPdkwC0CCHJEAFgBtHbkzJxfUH9UG4NYGN\n"
    "QsG8Fx9TvZ/ODWMS7mwPxtc6E3cmYjyq+qw/WAChL1XWS9N+nM2xHMeyJdYQbU3M\n"
    "sU+zgNrZq95PUbEPVNs5Bf8DvhCYZHrrkmO+VxUR5sopvhP3tQCgWZuEOpaQhZnv\n"
    "2ka6MKUfpOZb0zEkwgUbLOgxhPtowkV2QIoKerQrp+GRAb/gBztCdTzC4eKbuJW8\n"
    "JIB9JA9uEpn9gn/akhxRrnSgZj1GoKGHInLPmkqTohjcIakqQV9UcEmHBNvchPHG\n"
    "WUn8CKX04TRLCKzuadfwBWGa1IAxdpKBpVIdOu5Q3hAelRokEsFzuvVFXZa5E6xf\n"
    "r1eGZR1JsenRLAXHqfVMIP04rwMwHeyjZQ160rDiRobxQ6VxBVIqgR9w6OFTKTm+\n"
    "UQ84ng+hPHTzFU39kdaoNVZuWvFwUJpxiRScqwW2yZQJkZpUifiNWz+FeiNtfhrV\n"
    "gVMAkWSubnAC+XMbdy+sYOCwxuf42tedHNigIt5Rs1g96w0k6RScXnB3dOv2AdKw\n"
    "QvAurjJwJ7jaRBcPLpeeXc8CAwEAAQ==\n"
    "-----END PUBLIC KEY-----\n";
