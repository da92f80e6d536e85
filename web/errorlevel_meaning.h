// What each of the program's exit statuses (its DOS errorlevel) tells.
#pragma once

const char* errorlevel_meaning(int status);
