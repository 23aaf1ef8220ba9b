// Win32-only platform tests.
