
@ECHO OFF
CLS
ECHO .
ECHO =========================================================
ECHO "          SPUSTANIE PPEKK FIRMY   Z O R V              "
ECHO =========================================================
ECHO "                                                       "
ECHO "             ... Cakajte prosim ...                    "
ECHO "                                                       "
ECHO =========================================================
ECHO .

REM Nacitanie cesty zo vstupneho parametra
REM set path_ppekk=C:\ZORV\PPEKK

set path_ppekk=%1

if NOT EXIST %path_ppekk%\EKasaPPEKK_2.bat (
ECHO .
ECHO =========================================================
ECHO .
ECHO .   %path_ppekk%\EKasaPPEKK_2.bat
ECHO .
ECHO =========================================================
ECHO "                                                       "
ECHO "            Vybrana cesta k PPEKK neexistuje           "
ECHO "                                                       "
ECHO "           Nakonfigurujte KX9200 cesta k PPEKK         "
ECHO "                                                       "
ECHO =========================================================
ECHO .
@ECHO OFF
CLS
ECHO ------------------------------------------------------
ECHO '               Nastavenie Vasej siete
ECHO ------------------------------------------------------
@echo on
ipconfig
@echo off
PAUSE
exit /B 2
)

ECHO PPEKK_PATH=%path_ppekk%\EKasaPPEKK_2.bat
REM NASTAVENIE ADRESARA A SPUSTENIE APLIKACIE

CD /d %path_ppekk%

start "DODOVIDO" /MIN EKasaPPEKK_2.bat
ECHO UKONCENIE PPEKK
exit /B 1