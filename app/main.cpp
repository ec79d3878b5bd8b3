// The client's entry point: the toolkit runs the application object.
#include "app/wx/kesl_wx.h"

wxIMPLEMENT_APP(kesl_wx);
