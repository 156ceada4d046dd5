# The settings file: any bytes in the INI file must read as values or defaults.
kelvara_fuzz_target(settings LIBS kelvara_platform_settings)
