@echo off
rem Varnholt's Windows tests, for a machine with any Windows from XP on.
rem Unpack the whole zip into a folder, then double-click this file or run
rem it in a Command Prompt. It installs nothing and needs no administrator.
rem First the test program says whether the documents folder is free: with
rem a "Flight Simulator Files" there, or the tests' own folder, no test runs
rem and nothing changes. Otherwise the tests are copied into a folder of
rem their own under %TEMP% and run there; what they made in the documents
rem folder is removed, and one verdict line ends the run. The whole run is
rem in its log beside that folder. A run that passes removes the folder; one
rem that fails keeps it, and says so.
rem The programs go into its subfolder programs, which the tests hold must
rem not change while they run; their output and simulator roots beside it.
rem   run-tests.cmd            waits for a key at the end
rem   run-tests.cmd /nopause   does not
setlocal enableextensions
set version=@VERSION@
set kit=%~dp0
set work=%TEMP%\Varnholt-%version%-tests
set log=%TEMP%\Varnholt-%version%-tests.log
if not exist "%kit%integration_tests.exe" goto unpacked
"%kit%integration_tests.exe" --documents-free
if "%errorlevel%"=="3" goto not_run

rem What an earlier run left and can be removed goes; the rest is made anew.
if exist "%work%" del /f /s /q "%work%\*" > nul 2>&1
if exist "%work%" rmdir /s /q "%work%" > nul 2>&1
if not exist "%work%" mkdir "%work%"
if not exist "%work%\programs" mkdir "%work%\programs"
if not exist "%work%\programs" goto no_folder
for %%f in (integration_tests.exe standin.exe Varnholt.dll language.dll Varnholt-sample.cfg flight.cfg suites.txt) do copy /y "%kit%%%f" "%work%\programs\" >nul
cd /d "%work%\programs"

rem The tests take this Windows as it is, keep their simulator roots here,
rem and list here the documents folders they make.
set VARNHOLT_WINDOWS=this
set VARNHOLT_SIM=%work%\sim\
set VARNHOLT_KIT_FOLDERS=%work%\documents-folders.txt
rem Windows' name, through a file of the run's own: Wine's cmd leaves in
rem %TEMP% the file it reads a command's output from.
set windows=Windows
ver > "%work%\ver.txt"
for /f "usebackq delims=" %%v in ("%work%\ver.txt") do set windows=%%v
echo Varnholt %version% tests on %windows%, in %work%
echo Varnholt %version% tests on %windows%, in %work%> "%log%"
set passed=0
set failed=0
set failures=
for /f %%s in (suites.txt) do call :suite %%s
call :flight

if not exist "%VARNHOLT_KIT_FOLDERS%" goto verdict
for /f "usebackq delims=" %%d in ("%VARNHOLT_KIT_FOLDERS%") do if exist "%%d" del /f /s /q "%%d\*" > nul 2>&1
for /f "usebackq delims=" %%d in ("%VARNHOLT_KIT_FOLDERS%") do if exist "%%d" rmdir /s /q "%%d"

:verdict
cd /d "%TEMP%"
echo.>> "%log%"
if not %failed%==0 goto failed
echo Varnholt %version% tests: %passed% passed, 0 failed - PASSED (log: %log%)>> "%log%"
del /f /s /q "%work%\*" > nul 2>&1
rmdir /s /q "%work%" > nul 2>&1
if exist "%work%" echo Some of %work% could not be removed.
echo Varnholt %version% tests: %passed% passed, 0 failed - PASSED (log: %log%)
if not "%~1"=="/nopause" pause
exit /b 0
:failed
echo The tests' folder stays, for a look: %work%
echo Varnholt %version% tests: %passed% passed, %failed% failed - FAILED:%failures% (log: %log%)>> "%log%"
echo Varnholt %version% tests: %passed% passed, %failed% failed - FAILED:%failures% (log: %log%)
if not "%~1"=="/nopause" pause
exit /b 1

rem One suite of the test program, in a process of its own, with its output
rem in a file of its own. It passed when the program says so, of one test or
rem more, not only by its exit status.
:suite
echo.>> "%log%"
echo === %1>> "%log%"
integration_tests.exe --gtest_filter=%1.* > "%work%\%1.txt" 2>&1
set status=%errorlevel%
type "%work%\%1.txt" >> "%log%"
if not %status%==0 goto suite_failed
find "[  PASSED  ]" "%work%\%1.txt" > nul
if errorlevel 1 goto suite_failed
find "[  PASSED  ] 0 tests" "%work%\%1.txt" > nul
if not errorlevel 1 goto suite_failed
find "[  FAILED  ]" "%work%\%1.txt" > nul
if not errorlevel 1 goto suite_failed
set /a passed+=1
echo   %1 ok
goto :eof
:suite_failed
set /a failed+=1
set failures=%failures% %1
echo   %1 FAILED
goto :eof

rem The stand-in simulator as a command: a short flight of the 2002
rem generation, whose flights stay below its root, that saves and rotates.
:flight
echo.>> "%log%"
echo === Flight>> "%log%"
standin.exe --generation 2002 --root "%work%\sim\flight" --settings flight.cfg --factor 0 > "%work%\Flight.txt" 2>&1
if errorlevel 1 goto flight_failed
find "(rotating)" "%work%\Flight.txt" > nul
if errorlevel 1 goto flight_failed
type "%work%\Flight.txt" >> "%log%"
set /a passed+=1
echo   Flight ok
goto :eof
:flight_failed
type "%work%\Flight.txt" >> "%log%"
set /a failed+=1
set failures=%failures% Flight
echo   Flight FAILED
goto :eof

rem The program said which folder is in the way, in one line.
:not_run
echo Varnholt %version% tests: none run, nothing changed - NOT RUN
if not "%~1"=="/nopause" pause
exit /b 2

:no_folder
echo Cannot make the folder %work%.
if not "%~1"=="/nopause" pause
exit /b 2

:unpacked
echo The tests are not beside run-tests.cmd: unpack the whole zip into a
echo folder first, and run run-tests.cmd from there.
if not "%~1"=="/nopause" pause
exit /b 2
