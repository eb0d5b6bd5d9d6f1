# The rights the Windows Installer packages set (MsiLockPermissionsEx), said
# once: cmake/ZorvMsi.cmake writes them into every package, and the tests
# hold them against the elevated run's rule (src/platform/Trust.h).
#
# Each file the package installs: protected (nothing inherited), owned by
# Administrators; SYSTEM and Administrators full control, Users read and run.
set(ZORV_LOCK_FILE_SDDL "O:BAG:SYD:PAI(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)")
# The install folder with ZORV_LOCKDOWN=1: the same for the folder and
# everything created in it later (OI, CI), and OWNER RIGHTS held to read and
# run there, so whoever creates a file there cannot change its rights.
set(ZORV_LOCK_FOLDER_SDDL
  "O:BAG:SYD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;OW)")
