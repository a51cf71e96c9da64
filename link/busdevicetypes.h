#pragma once
// The device types of the controller's own expansion bus under protocol
// 1.5.3, in code order from 0: the constant's name after "DEV_" and the
// type's name. Codes 148 and 149 (the two controller generations) have a name
// and no constant.
// clang-format off
#define QUARVEL_BUS_DEVICE_TYPES(X) \
    X(Not_Present, "Not Present") \
    X(IO_M1, "Stelmar IO-M1") \
    X(Zenta_M1, "Stelmar Zenta M1") \
    X(Lambda_M1, "Stelmar Lambda-M1") \
    X(Vormex_ML, "Stelmar Vormex ML") \
    X(Lambda_M4, "Stelmar Lambda-M4") \
    X(IO_M3, "Stelmar IO-M3") \
    X(Lambda_M3, "Stelmar Lambda-M3") \
    X(Zenta_M3, "Stelmar Zenta M3") \
    X(Silos_M3, "Stelmar Silos M3") \
    X(Display_ML, "Stelmar Display ML") \
    X(Zenta_M4, "Stelmar Zenta M4") \
    X(Free_3, "Stelmar Free 3") \
    X(Free_4, "Stelmar Free 4") \
    X(Free_5, "Stelmar Free 5") \
    X(Free_6, "Stelmar Free 6") \
    X(Free_7, "Stelmar Free 7") \
    X(Free_8, "Stelmar Free 8") \
    X(Free_9, "Stelmar Free 9") \
    X(Free_10, "Stelmar Free 10") \
    X(Delta_VFD002L, "Inverter Delta VFD002L") \
    X(Delta_VFD004L, "Inverter Delta VFD004L") \
    X(Delta_VFD007L, "Inverter Delta VFD007L") \
    X(Delta_VFD015L, "Inverter Delta VFD015L") \
    X(Delta_VFD007E, "Inverter Delta VFD007E") \
    X(Delta_VFD015E, "Inverter Delta VFD015E") \
    X(Delta_VFD022E, "Inverter Delta VFD022E") \
    X(Delta_VFD037E, "Inverter Delta VFD037E") \
    X(Delta_VFD055E, "Inverter Delta VFD055E") \
    X(Delta_VFD075E, "Inverter Delta VFD075E") \
    X(Delta_VFD110E, "Inverter Delta VFD110E") \
    X(ATV12H018, "Inverter Altivar ATV12H018") \
    X(ATV12H037, "Inverter Altivar ATV12H037") \
    X(ATV12H055, "Inverter Altivar ATV12H055") \
    X(ATV12H075, "Inverter Altivar ATV12H075") \
    X(ATV12HU11, "Inverter Altivar ATV12HU11") \
    X(ATV12HU15, "Inverter Altivar ATV12HU15") \
    X(ATV12HU22, "Inverter Altivar ATV12HU22") \
    X(ATV12HU30, "Inverter Altivar ATV12HU30") \
    X(ATV12HU40, "Inverter Altivar ATV12HU40") \
    X(ATV12HU55, "Inverter ATV12HU55") \
    X(ATV12HU75, "Inverter ATV12HU75") \
    X(ATV12HD11, "Inverter ATV12HD11") \
    X(ATV12HD22, "Inverter ATV12HD22") \
    X(ATV212H075N4, "Inverter ATV212H075N4") \
    X(ATV212HU15N4, "Inverter ATV212HU15N4") \
    X(ATV212HU22N4, "Inverter ATV212HU22N4") \
    X(ATV212HU30N4, "Inverter ATV212HU30N4") \
    X(ATV212HU40N4, "Inverter ATV212HU40N4") \
    X(ATV212HU55N4, "Inverter ATV212HU55N4") \
    X(ATV212HU75N4, "Inverter ATV212HU75N4") \
    X(ATV212HD11N4, "Inverter ATV212HD11N4") \
    X(ATV212HD15N4, "Inverter ATV212HD15N4") \
    X(ATV212HD18N4, "Inverter ATV212HD18N4") \
    X(ATV212HD22N4S, "Inverter ATV212HD22N4S") \
    X(ATV212HD22N4, "Inverter ATV212HD22N4") \
    X(ATV212HD30N4, "Inverter ATV212HD30N4") \
    X(ATV212HD37N4, "Inverter ATV212HD37N4") \
    X(ATV212HD45N4, "Inverter ATV212HD45N4") \
    X(ATV212HD55N4, "Inverter ATV212HD55N4") \
    X(ATV212HD75N4, "Inverter ATV212HD75N4") \
    X(22B_A2P3x104, "Inverter 22B-A2P3x104") \
    X(22B_A5P0x104, "Inverter 22B-A5P0x104") \
    X(22B_A8P0x104, "Inverter 22B-A8P0x104") \
    X(22B_A012x104, "Inverter 22B-A012x104") \
    X(22B_B2P3x104, "Inverter 22B-B2P3x104") \
    X(22B_B5P0x104, "Inverter 22B-B5P0x104") \
    X(22B_B8P0x104, "Inverter 22B-B8P0x104") \
    X(22B_B012x104, "Inverter 22B-B012x104") \
    X(22B_B017x104, "Inverter 22B-B017x104") \
    X(22B_B024x104, "Inverter 22B-B024x104") \
    X(22B_B033x104, "Inverter 22B-B033x104") \
    X(22B_D1P4x104, "Inverter 22B-D1P4x104") \
    X(22B_D2P3x104, "Inverter 22B-D2P3x104") \
    X(22B_D4P0x104, "Inverter 22B-D4P0x104") \
    X(22B_D6P0x104, "Inverter 22B-D6P0x104") \
    X(22B_D010x104, "Inverter 22B-D010x104") \
    X(22B_D012x104, "Inverter 22B-D012x104") \
    X(22B_D017x104, "Inverter 22B-D017x104") \
    X(22B_D024x104, "Inverter 22B-D024x104") \
    X(22B_E1P7x104, "Inverter 22B-E1P7x104") \
    X(22B_E3P0x104, "Inverter 22B-E3P0x104") \
    X(22B_E4P2x104, "Inverter 22B-E4P2x104") \
    X(22B_E6P6x104, "Inverter 22B-E6P6x104") \
    X(22B_E9P9x104, "Inverter 22B-E9P9x104") \
    X(22B_E012x104, "Inverter 22B-E012x104") \
    X(22B_E019x104, "Inverter 22B-E019x104") \
    X(Bonfiglioli_Agile, "Inverter Bonfiglioli Agile") \
    X(PM700_Powermeter, "PM700 Powermeter") \
    X(ATV61H075, "ATV61H075") \
    X(ATV61HU15, "ATV61HU15") \
    X(ATV61HU22, "ATV61HU22") \
    X(ATV61HU30, "ATV61HU30") \
    X(ATV61HU40, "ATV61HU40") \
    X(ATV61HU66, "ATV61HU66") \
    X(ATV61HU75, "ATV61HU75") \
    X(ATV61HD11, "ATV61HD11") \
    X(ATV61HD15, "ATV61HD15") \
    X(ATV61HD18, "ATV61HD18") \
    X(ATV61HD22, "ATV61HD22") \
    X(ATV61HD30, "ATV61HD30") \
    X(ATV61HD37, "ATV61HD37") \
    X(ATV61HD45, "ATV61HD45") \
    X(ATV61HD55, "ATV61HD55") \
    X(ATV61HD75, "ATV61HD75") \
    X(ATV61HD90, "ATV61HD90") \
    X(ATV61HC11, "ATV61HC11") \
    X(ATV61HC13, "ATV61HC13") \
    X(ATV61HC16, "ATV61HC16") \
    X(ATV61HC22, "ATV61HC22") \
    X(ATV61HC25, "ATV61HC25") \
    X(ATV61HC31, "ATV61HC31") \
    X(25B_A2P5N114, "25B_A2P5N114") \
    X(25B_A4P8N114, "25B_A4P8N114") \
    X(25B_A8P0N114, "25B_A8P0N114") \
    X(25B_A011N114, "25B_A011N114") \
    X(25B_D1P4N104, "25B_D1P4N104") \
    X(25B_D2P3N104, "25B_D2P3N104") \
    X(25B_D4P0N104, "25B_D4P0N104") \
    X(25B_D6P0N104, "25B_D6P0N104") \
    X(25B_D010N104, "25B_D010N104") \
    X(25B_D013N104, "25B_D013N104") \
    X(25B_D017N104, "25B_D017N104") \
    X(25B_D024N104, "25B_D024N104") \
    X(ATV320U02, "ATV320U02") \
    X(ATV320U04, "ATV320U04") \
    X(ATV320U06, "ATV320U06") \
    X(ATV320U07, "ATV320U07") \
    X(ATV320U11, "ATV320U11") \
    X(ATV320U15, "ATV320U15") \
    X(ATV320U22, "ATV320U22") \
    X(ATV320U30, "ATV320U30") \
    X(ATV320U40, "ATV320U40") \
    X(ATV320U55, "ATV320U55") \
    X(ATV320U75, "ATV320U75") \
    X(ATV320D11, "ATV320D11") \
    X(ATV320D15, "ATV320D15") \
    X(ATV320D22, "ATV320D22") \
    X(ATV630D30, "ATV630D30") \
    X(ATV630D37, "ATV630D37") \
    X(ATV630D45, "ATV630D45") \
    X(ATV630D55, "ATV630D55") \
    X(ATV630D75, "ATV630D75") \
    X(ATV630D90, "ATV630D90") \
    X(ATV630C11_16, "ATV630C11_16") \
    X(ATV630C20_28, "ATV630C20_28") \
    X(ATV630C31_45, "ATV630C31_45") \
    X(ATV630C50_80, "ATV630C50_80") \

// clang-format on
