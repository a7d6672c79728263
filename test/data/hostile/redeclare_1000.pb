
$
r0.protoex"
Host
f0†ú (
$
r1.protoex"
Host
f1°ú (
$
r2.protoex"
Host
f2¢ú (
$
r3.protoex"
Host
f3£ú (
$
r4.protoex"
Host
f4§ú (
$
r5.protoex"
Host
f5•ú (
$
r6.protoex"
Host
f6¶ú (
$
r7.protoex"
Host
f7ßú (
$
r8.protoex"
Host
f8®ú (
$
r9.protoex"
Host
f9©ú (
&
	r10.protoex"
Host
f10™ú (
&
	r11.protoex"
Host
f11´ú (
&
	r12.protoex"
Host
f12¨ú (
&
	r13.protoex"
Host
f13≠ú (
&
	r14.protoex"
Host
f14Æú (
&
	r15.protoex"
Host
f15Øú (
&
	r16.protoex"
Host
f16∞ú (
&
	r17.protoex"
Host
f17±ú (
&
	r18.protoex"
Host
f18≤ú (
&
	r19.protoex"
Host
f19≥ú (
&
	r20.protoex"
Host
f20¥ú (
&
	r21.protoex"
Host
f21µú (
&
	r22.protoex"
Host
f22∂ú (
&
	r23.protoex"
Host
f23∑ú (
&
	r24.protoex"
Host
f24∏ú (
&
	r25.protoex"
Host
f25πú (
&
	r26.protoex"
Host
f26∫ú (
&
	r27.protoex"
Host
f27ªú (
&
	r28.protoex"
Host
f28ºú (
&
	r29.protoex"
Host
f29Ωú (
&
	r30.protoex"
Host
f30æú (
&
	r31.protoex"
Host
f31øú (
&
	r32.protoex"
Host
f32¿ú (
&
	r33.protoex"
Host
f33¡ú (
&
	r34.protoex"
Host
f34¬ú (
&
	r35.protoex"
Host
f35√ú (
&
	r36.protoex"
Host
f36ƒú (
&
	r37.protoex"
Host
f37≈ú (
&
	r38.protoex"
Host
f38∆ú (
&
	r39.protoex"
Host
f39«ú (
&
	r40.protoex"
Host
f40»ú (
&
	r41.protoex"
Host
f41…ú (
&
	r42.protoex"
Host
f42 ú (
&
	r43.protoex"
Host
f43Àú (
&
	r44.protoex"
Host
f44Ãú (
&
	r45.protoex"
Host
f45Õú (
&
	r46.protoex"
Host
f46Œú (
&
	r47.protoex"
Host
f47œú (
&
	r48.protoex"
Host
f48–ú (
&
	r49.protoex"
Host
f49—ú (
&
	r50.protoex"
Host
f50“ú (
&
	r51.protoex"
Host
f51”ú (
&
	r52.protoex"
Host
f52‘ú (
&
	r53.protoex"
Host
f53’ú (
&
	r54.protoex"
Host
f54÷ú (
&
	r55.protoex"
Host
f55◊ú (
&
	r56.protoex"
Host
f56ÿú (
&
	r57.protoex"
Host
f57Ÿú (
&
	r58.protoex"
Host
f58⁄ú (
&
	r59.protoex"
Host
f59€ú (
&
	r60.protoex"
Host
f60‹ú (
&
	r61.protoex"
Host
f61›ú (
&
	r62.protoex"
Host
f62ﬁú (
&
	r63.protoex"
Host
f63ﬂú (
&
	r64.protoex"
Host
f64‡ú (
&
	r65.protoex"
Host
f65·ú (
&
	r66.protoex"
Host
f66‚ú (
&
	r67.protoex"
Host
f67„ú (
&
	r68.protoex"
Host
f68‰ú (
&
	r69.protoex"
Host
f69Âú (
&
	r70.protoex"
Host
f70Êú (
&
	r71.protoex"
Host
f71Áú (
&
	r72.protoex"
Host
f72Ëú (
&
	r73.protoex"
Host
f73Èú (
&
	r74.protoex"
Host
f74Íú (
&
	r75.protoex"
Host
f75Îú (
&
	r76.protoex"
Host
f76Ïú (
&
	r77.protoex"
Host
f77Ìú (
&
	r78.protoex"
Host
f78Óú (
&
	r79.protoex"
Host
f79Ôú (
&
	r80.protoex"
Host
f80ú (
&
	r81.protoex"
Host
f81Òú (
&
	r82.protoex"
Host
f82Úú (
&
	r83.protoex"
Host
f83Ûú (
&
	r84.protoex"
Host
f84Ùú (
&
	r85.protoex"
Host
f85ıú (
&
	r86.protoex"
Host
f86ˆú (
&
	r87.protoex"
Host
f87˜ú (
&
	r88.protoex"
Host
f88¯ú (
&
	r89.protoex"
Host
f89˘ú (
&
	r90.protoex"
Host
f90˙ú (
&
	r91.protoex"
Host
f91˚ú (
&
	r92.protoex"
Host
f92¸ú (
&
	r93.protoex"
Host
f93˝ú (
&
	r94.protoex"
Host
f94˛ú (
&
	r95.protoex"
Host
f95ˇú (
&
	r96.protoex"
Host
f96Äù (
&
	r97.protoex"
Host
f97Åù (
&
	r98.protoex"
Host
f98Çù (
&
	r99.protoex"
Host
f99Éù (
(

r100.protoex"
Host
f100Ñù (
(

r101.protoex"
Host
f101Öù (
(

r102.protoex"
Host
f102Üù (
(

r103.protoex"
Host
f103áù (
(

r104.protoex"
Host
f104àù (
(

r105.protoex"
Host
f105âù (
(

r106.protoex"
Host
f106äù (
(

r107.protoex"
Host
f107ãù (
(

r108.protoex"
Host
f108åù (
(

r109.protoex"
Host
f109çù (
(

r110.protoex"
Host
f110éù (
(

r111.protoex"
Host
f111èù (
(

r112.protoex"
Host
f112êù (
(

r113.protoex"
Host
f113ëù (
(

r114.protoex"
Host
f114íù (
(

r115.protoex"
Host
f115ìù (
(

r116.protoex"
Host
f116îù (
(

r117.protoex"
Host
f117ïù (
(

r118.protoex"
Host
f118ñù (
(

r119.protoex"
Host
f119óù (
(

r120.protoex"
Host
f120òù (
(

r121.protoex"
Host
f121ôù (
(

r122.protoex"
Host
f122öù (
(

r123.protoex"
Host
f123õù (
(

r124.protoex"
Host
f124úù (
(

r125.protoex"
Host
f125ùù (
(

r126.protoex"
Host
f126ûù (
(

r127.protoex"
Host
f127üù (
(

r128.protoex"
Host
f128†ù (
(

r129.protoex"
Host
f129°ù (
(

r130.protoex"
Host
f130¢ù (
(

r131.protoex"
Host
f131£ù (
(

r132.protoex"
Host
f132§ù (
(

r133.protoex"
Host
f133•ù (
(

r134.protoex"
Host
f134¶ù (
(

r135.protoex"
Host
f135ßù (
(

r136.protoex"
Host
f136®ù (
(

r137.protoex"
Host
f137©ù (
(

r138.protoex"
Host
f138™ù (
(

r139.protoex"
Host
f139´ù (
(

r140.protoex"
Host
f140¨ù (
(

r141.protoex"
Host
f141≠ù (
(

r142.protoex"
Host
f142Æù (
(

r143.protoex"
Host
f143Øù (
(

r144.protoex"
Host
f144∞ù (
(

r145.protoex"
Host
f145±ù (
(

r146.protoex"
Host
f146≤ù (
(

r147.protoex"
Host
f147≥ù (
(

r148.protoex"
Host
f148¥ù (
(

r149.protoex"
Host
f149µù (
(

r150.protoex"
Host
f150∂ù (
(

r151.protoex"
Host
f151∑ù (
(

r152.protoex"
Host
f152∏ù (
(

r153.protoex"
Host
f153πù (
(

r154.protoex"
Host
f154∫ù (
(

r155.protoex"
Host
f155ªù (
(

r156.protoex"
Host
f156ºù (
(

r157.protoex"
Host
f157Ωù (
(

r158.protoex"
Host
f158æù (
(

r159.protoex"
Host
f159øù (
(

r160.protoex"
Host
f160¿ù (
(

r161.protoex"
Host
f161¡ù (
(

r162.protoex"
Host
f162¬ù (
(

r163.protoex"
Host
f163√ù (
(

r164.protoex"
Host
f164ƒù (
(

r165.protoex"
Host
f165≈ù (
(

r166.protoex"
Host
f166∆ù (
(

r167.protoex"
Host
f167«ù (
(

r168.protoex"
Host
f168»ù (
(

r169.protoex"
Host
f169…ù (
(

r170.protoex"
Host
f170 ù (
(

r171.protoex"
Host
f171Àù (
(

r172.protoex"
Host
f172Ãù (
(

r173.protoex"
Host
f173Õù (
(

r174.protoex"
Host
f174Œù (
(

r175.protoex"
Host
f175œù (
(

r176.protoex"
Host
f176–ù (
(

r177.protoex"
Host
f177—ù (
(

r178.protoex"
Host
f178“ù (
(

r179.protoex"
Host
f179”ù (
(

r180.protoex"
Host
f180‘ù (
(

r181.protoex"
Host
f181’ù (
(

r182.protoex"
Host
f182÷ù (
(

r183.protoex"
Host
f183◊ù (
(

r184.protoex"
Host
f184ÿù (
(

r185.protoex"
Host
f185Ÿù (
(

r186.protoex"
Host
f186⁄ù (
(

r187.protoex"
Host
f187€ù (
(

r188.protoex"
Host
f188‹ù (
(

r189.protoex"
Host
f189›ù (
(

r190.protoex"
Host
f190ﬁù (
(

r191.protoex"
Host
f191ﬂù (
(

r192.protoex"
Host
f192‡ù (
(

r193.protoex"
Host
f193·ù (
(

r194.protoex"
Host
f194‚ù (
(

r195.protoex"
Host
f195„ù (
(

r196.protoex"
Host
f196‰ù (
(

r197.protoex"
Host
f197Âù (
(

r198.protoex"
Host
f198Êù (
(

r199.protoex"
Host
f199Áù (
(

r200.protoex"
Host
f200Ëù (
(

r201.protoex"
Host
f201Èù (
(

r202.protoex"
Host
f202Íù (
(

r203.protoex"
Host
f203Îù (
(

r204.protoex"
Host
f204Ïù (
(

r205.protoex"
Host
f205Ìù (
(

r206.protoex"
Host
f206Óù (
(

r207.protoex"
Host
f207Ôù (
(

r208.protoex"
Host
f208ù (
(

r209.protoex"
Host
f209Òù (
(

r210.protoex"
Host
f210Úù (
(

r211.protoex"
Host
f211Ûù (
(

r212.protoex"
Host
f212Ùù (
(

r213.protoex"
Host
f213ıù (
(

r214.protoex"
Host
f214ˆù (
(

r215.protoex"
Host
f215˜ù (
(

r216.protoex"
Host
f216¯ù (
(

r217.protoex"
Host
f217˘ù (
(

r218.protoex"
Host
f218˙ù (
(

r219.protoex"
Host
f219˚ù (
(

r220.protoex"
Host
f220¸ù (
(

r221.protoex"
Host
f221˝ù (
(

r222.protoex"
Host
f222˛ù (
(

r223.protoex"
Host
f223ˇù (
(

r224.protoex"
Host
f224Äû (
(

r225.protoex"
Host
f225Åû (
(

r226.protoex"
Host
f226Çû (
(

r227.protoex"
Host
f227Éû (
(

r228.protoex"
Host
f228Ñû (
(

r229.protoex"
Host
f229Öû (
(

r230.protoex"
Host
f230Üû (
(

r231.protoex"
Host
f231áû (
(

r232.protoex"
Host
f232àû (
(

r233.protoex"
Host
f233âû (
(

r234.protoex"
Host
f234äû (
(

r235.protoex"
Host
f235ãû (
(

r236.protoex"
Host
f236åû (
(

r237.protoex"
Host
f237çû (
(

r238.protoex"
Host
f238éû (
(

r239.protoex"
Host
f239èû (
(

r240.protoex"
Host
f240êû (
(

r241.protoex"
Host
f241ëû (
(

r242.protoex"
Host
f242íû (
(

r243.protoex"
Host
f243ìû (
(

r244.protoex"
Host
f244îû (
(

r245.protoex"
Host
f245ïû (
(

r246.protoex"
Host
f246ñû (
(

r247.protoex"
Host
f247óû (
(

r248.protoex"
Host
f248òû (
(

r249.protoex"
Host
f249ôû (
(

r250.protoex"
Host
f250öû (
(

r251.protoex"
Host
f251õû (
(

r252.protoex"
Host
f252úû (
(

r253.protoex"
Host
f253ùû (
(

r254.protoex"
Host
f254ûû (
(

r255.protoex"
Host
f255üû (
(

r256.protoex"
Host
f256†û (
(

r257.protoex"
Host
f257°û (
(

r258.protoex"
Host
f258¢û (
(

r259.protoex"
Host
f259£û (
(

r260.protoex"
Host
f260§û (
(

r261.protoex"
Host
f261•û (
(

r262.protoex"
Host
f262¶û (
(

r263.protoex"
Host
f263ßû (
(

r264.protoex"
Host
f264®û (
(

r265.protoex"
Host
f265©û (
(

r266.protoex"
Host
f266™û (
(

r267.protoex"
Host
f267´û (
(

r268.protoex"
Host
f268¨û (
(

r269.protoex"
Host
f269≠û (
(

r270.protoex"
Host
f270Æû (
(

r271.protoex"
Host
f271Øû (
(

r272.protoex"
Host
f272∞û (
(

r273.protoex"
Host
f273±û (
(

r274.protoex"
Host
f274≤û (
(

r275.protoex"
Host
f275≥û (
(

r276.protoex"
Host
f276¥û (
(

r277.protoex"
Host
f277µû (
(

r278.protoex"
Host
f278∂û (
(

r279.protoex"
Host
f279∑û (
(

r280.protoex"
Host
f280∏û (
(

r281.protoex"
Host
f281πû (
(

r282.protoex"
Host
f282∫û (
(

r283.protoex"
Host
f283ªû (
(

r284.protoex"
Host
f284ºû (
(

r285.protoex"
Host
f285Ωû (
(

r286.protoex"
Host
f286æû (
(

r287.protoex"
Host
f287øû (
(

r288.protoex"
Host
f288¿û (
(

r289.protoex"
Host
f289¡û (
(

r290.protoex"
Host
f290¬û (
(

r291.protoex"
Host
f291√û (
(

r292.protoex"
Host
f292ƒû (
(

r293.protoex"
Host
f293≈û (
(

r294.protoex"
Host
f294∆û (
(

r295.protoex"
Host
f295«û (
(

r296.protoex"
Host
f296»û (
(

r297.protoex"
Host
f297…û (
(

r298.protoex"
Host
f298 û (
(

r299.protoex"
Host
f299Àû (
(

r300.protoex"
Host
f300Ãû (
(

r301.protoex"
Host
f301Õû (
(

r302.protoex"
Host
f302Œû (
(

r303.protoex"
Host
f303œû (
(

r304.protoex"
Host
f304–û (
(

r305.protoex"
Host
f305—û (
(

r306.protoex"
Host
f306“û (
(

r307.protoex"
Host
f307”û (
(

r308.protoex"
Host
f308‘û (
(

r309.protoex"
Host
f309’û (
(

r310.protoex"
Host
f310÷û (
(

r311.protoex"
Host
f311◊û (
(

r312.protoex"
Host
f312ÿû (
(

r313.protoex"
Host
f313Ÿû (
(

r314.protoex"
Host
f314⁄û (
(

r315.protoex"
Host
f315€û (
(

r316.protoex"
Host
f316‹û (
(

r317.protoex"
Host
f317›û (
(

r318.protoex"
Host
f318ﬁû (
(

r319.protoex"
Host
f319ﬂû (
(

r320.protoex"
Host
f320‡û (
(

r321.protoex"
Host
f321·û (
(

r322.protoex"
Host
f322‚û (
(

r323.protoex"
Host
f323„û (
(

r324.protoex"
Host
f324‰û (
(

r325.protoex"
Host
f325Âû (
(

r326.protoex"
Host
f326Êû (
(

r327.protoex"
Host
f327Áû (
(

r328.protoex"
Host
f328Ëû (
(

r329.protoex"
Host
f329Èû (
(

r330.protoex"
Host
f330Íû (
(

r331.protoex"
Host
f331Îû (
(

r332.protoex"
Host
f332Ïû (
(

r333.protoex"
Host
f333Ìû (
(

r334.protoex"
Host
f334Óû (
(

r335.protoex"
Host
f335Ôû (
(

r336.protoex"
Host
f336û (
(

r337.protoex"
Host
f337Òû (
(

r338.protoex"
Host
f338Úû (
(

r339.protoex"
Host
f339Ûû (
(

r340.protoex"
Host
f340Ùû (
(

r341.protoex"
Host
f341ıû (
(

r342.protoex"
Host
f342ˆû (
(

r343.protoex"
Host
f343˜û (
(

r344.protoex"
Host
f344¯û (
(

r345.protoex"
Host
f345˘û (
(

r346.protoex"
Host
f346˙û (
(

r347.protoex"
Host
f347˚û (
(

r348.protoex"
Host
f348¸û (
(

r349.protoex"
Host
f349˝û (
(

r350.protoex"
Host
f350˛û (
(

r351.protoex"
Host
f351ˇû (
(

r352.protoex"
Host
f352Äü (
(

r353.protoex"
Host
f353Åü (
(

r354.protoex"
Host
f354Çü (
(

r355.protoex"
Host
f355Éü (
(

r356.protoex"
Host
f356Ñü (
(

r357.protoex"
Host
f357Öü (
(

r358.protoex"
Host
f358Üü (
(

r359.protoex"
Host
f359áü (
(

r360.protoex"
Host
f360àü (
(

r361.protoex"
Host
f361âü (
(

r362.protoex"
Host
f362äü (
(

r363.protoex"
Host
f363ãü (
(

r364.protoex"
Host
f364åü (
(

r365.protoex"
Host
f365çü (
(

r366.protoex"
Host
f366éü (
(

r367.protoex"
Host
f367èü (
(

r368.protoex"
Host
f368êü (
(

r369.protoex"
Host
f369ëü (
(

r370.protoex"
Host
f370íü (
(

r371.protoex"
Host
f371ìü (
(

r372.protoex"
Host
f372îü (
(

r373.protoex"
Host
f373ïü (
(

r374.protoex"
Host
f374ñü (
(

r375.protoex"
Host
f375óü (
(

r376.protoex"
Host
f376òü (
(

r377.protoex"
Host
f377ôü (
(

r378.protoex"
Host
f378öü (
(

r379.protoex"
Host
f379õü (
(

r380.protoex"
Host
f380úü (
(

r381.protoex"
Host
f381ùü (
(

r382.protoex"
Host
f382ûü (
(

r383.protoex"
Host
f383üü (
(

r384.protoex"
Host
f384†ü (
(

r385.protoex"
Host
f385°ü (
(

r386.protoex"
Host
f386¢ü (
(

r387.protoex"
Host
f387£ü (
(

r388.protoex"
Host
f388§ü (
(

r389.protoex"
Host
f389•ü (
(

r390.protoex"
Host
f390¶ü (
(

r391.protoex"
Host
f391ßü (
(

r392.protoex"
Host
f392®ü (
(

r393.protoex"
Host
f393©ü (
(

r394.protoex"
Host
f394™ü (
(

r395.protoex"
Host
f395´ü (
(

r396.protoex"
Host
f396¨ü (
(

r397.protoex"
Host
f397≠ü (
(

r398.protoex"
Host
f398Æü (
(

r399.protoex"
Host
f399Øü (
(

r400.protoex"
Host
f400∞ü (
(

r401.protoex"
Host
f401±ü (
(

r402.protoex"
Host
f402≤ü (
(

r403.protoex"
Host
f403≥ü (
(

r404.protoex"
Host
f404¥ü (
(

r405.protoex"
Host
f405µü (
(

r406.protoex"
Host
f406∂ü (
(

r407.protoex"
Host
f407∑ü (
(

r408.protoex"
Host
f408∏ü (
(

r409.protoex"
Host
f409πü (
(

r410.protoex"
Host
f410∫ü (
(

r411.protoex"
Host
f411ªü (
(

r412.protoex"
Host
f412ºü (
(

r413.protoex"
Host
f413Ωü (
(

r414.protoex"
Host
f414æü (
(

r415.protoex"
Host
f415øü (
(

r416.protoex"
Host
f416¿ü (
(

r417.protoex"
Host
f417¡ü (
(

r418.protoex"
Host
f418¬ü (
(

r419.protoex"
Host
f419√ü (
(

r420.protoex"
Host
f420ƒü (
(

r421.protoex"
Host
f421≈ü (
(

r422.protoex"
Host
f422∆ü (
(

r423.protoex"
Host
f423«ü (
(

r424.protoex"
Host
f424»ü (
(

r425.protoex"
Host
f425…ü (
(

r426.protoex"
Host
f426 ü (
(

r427.protoex"
Host
f427Àü (
(

r428.protoex"
Host
f428Ãü (
(

r429.protoex"
Host
f429Õü (
(

r430.protoex"
Host
f430Œü (
(

r431.protoex"
Host
f431œü (
(

r432.protoex"
Host
f432–ü (
(

r433.protoex"
Host
f433—ü (
(

r434.protoex"
Host
f434“ü (
(

r435.protoex"
Host
f435”ü (
(

r436.protoex"
Host
f436‘ü (
(

r437.protoex"
Host
f437’ü (
(

r438.protoex"
Host
f438÷ü (
(

r439.protoex"
Host
f439◊ü (
(

r440.protoex"
Host
f440ÿü (
(

r441.protoex"
Host
f441Ÿü (
(

r442.protoex"
Host
f442⁄ü (
(

r443.protoex"
Host
f443€ü (
(

r444.protoex"
Host
f444‹ü (
(

r445.protoex"
Host
f445›ü (
(

r446.protoex"
Host
f446ﬁü (
(

r447.protoex"
Host
f447ﬂü (
(

r448.protoex"
Host
f448‡ü (
(

r449.protoex"
Host
f449·ü (
(

r450.protoex"
Host
f450‚ü (
(

r451.protoex"
Host
f451„ü (
(

r452.protoex"
Host
f452‰ü (
(

r453.protoex"
Host
f453Âü (
(

r454.protoex"
Host
f454Êü (
(

r455.protoex"
Host
f455Áü (
(

r456.protoex"
Host
f456Ëü (
(

r457.protoex"
Host
f457Èü (
(

r458.protoex"
Host
f458Íü (
(

r459.protoex"
Host
f459Îü (
(

r460.protoex"
Host
f460Ïü (
(

r461.protoex"
Host
f461Ìü (
(

r462.protoex"
Host
f462Óü (
(

r463.protoex"
Host
f463Ôü (
(

r464.protoex"
Host
f464ü (
(

r465.protoex"
Host
f465Òü (
(

r466.protoex"
Host
f466Úü (
(

r467.protoex"
Host
f467Ûü (
(

r468.protoex"
Host
f468Ùü (
(

r469.protoex"
Host
f469ıü (
(

r470.protoex"
Host
f470ˆü (
(

r471.protoex"
Host
f471˜ü (
(

r472.protoex"
Host
f472¯ü (
(

r473.protoex"
Host
f473˘ü (
(

r474.protoex"
Host
f474˙ü (
(

r475.protoex"
Host
f475˚ü (
(

r476.protoex"
Host
f476¸ü (
(

r477.protoex"
Host
f477˝ü (
(

r478.protoex"
Host
f478˛ü (
(

r479.protoex"
Host
f479ˇü (
(

r480.protoex"
Host
f480Ä† (
(

r481.protoex"
Host
f481Å† (
(

r482.protoex"
Host
f482Ç† (
(

r483.protoex"
Host
f483É† (
(

r484.protoex"
Host
f484Ñ† (
(

r485.protoex"
Host
f485Ö† (
(

r486.protoex"
Host
f486Ü† (
(

r487.protoex"
Host
f487á† (
(

r488.protoex"
Host
f488à† (
(

r489.protoex"
Host
f489â† (
(

r490.protoex"
Host
f490ä† (
(

r491.protoex"
Host
f491ã† (
(

r492.protoex"
Host
f492å† (
(

r493.protoex"
Host
f493ç† (
(

r494.protoex"
Host
f494é† (
(

r495.protoex"
Host
f495è† (
(

r496.protoex"
Host
f496ê† (
(

r497.protoex"
Host
f497ë† (
(

r498.protoex"
Host
f498í† (
(

r499.protoex"
Host
f499ì† (
(

r500.protoex"
Host
f500î† (
(

r501.protoex"
Host
f501ï† (
(

r502.protoex"
Host
f502ñ† (
(

r503.protoex"
Host
f503ó† (
(

r504.protoex"
Host
f504ò† (
(

r505.protoex"
Host
f505ô† (
(

r506.protoex"
Host
f506ö† (
(

r507.protoex"
Host
f507õ† (
(

r508.protoex"
Host
f508ú† (
(

r509.protoex"
Host
f509ù† (
(

r510.protoex"
Host
f510û† (
(

r511.protoex"
Host
f511ü† (
(

r512.protoex"
Host
f512†† (
(

r513.protoex"
Host
f513°† (
(

r514.protoex"
Host
f514¢† (
(

r515.protoex"
Host
f515£† (
(

r516.protoex"
Host
f516§† (
(

r517.protoex"
Host
f517•† (
(

r518.protoex"
Host
f518¶† (
(

r519.protoex"
Host
f519ß† (
(

r520.protoex"
Host
f520®† (
(

r521.protoex"
Host
f521©† (
(

r522.protoex"
Host
f522™† (
(

r523.protoex"
Host
f523´† (
(

r524.protoex"
Host
f524¨† (
(

r525.protoex"
Host
f525≠† (
(

r526.protoex"
Host
f526Æ† (
(

r527.protoex"
Host
f527Ø† (
(

r528.protoex"
Host
f528∞† (
(

r529.protoex"
Host
f529±† (
(

r530.protoex"
Host
f530≤† (
(

r531.protoex"
Host
f531≥† (
(

r532.protoex"
Host
f532¥† (
(

r533.protoex"
Host
f533µ† (
(

r534.protoex"
Host
f534∂† (
(

r535.protoex"
Host
f535∑† (
(

r536.protoex"
Host
f536∏† (
(

r537.protoex"
Host
f537π† (
(

r538.protoex"
Host
f538∫† (
(

r539.protoex"
Host
f539ª† (
(

r540.protoex"
Host
f540º† (
(

r541.protoex"
Host
f541Ω† (
(

r542.protoex"
Host
f542æ† (
(

r543.protoex"
Host
f543ø† (
(

r544.protoex"
Host
f544¿† (
(

r545.protoex"
Host
f545¡† (
(

r546.protoex"
Host
f546¬† (
(

r547.protoex"
Host
f547√† (
(

r548.protoex"
Host
f548ƒ† (
(

r549.protoex"
Host
f549≈† (
(

r550.protoex"
Host
f550∆† (
(

r551.protoex"
Host
f551«† (
(

r552.protoex"
Host
f552»† (
(

r553.protoex"
Host
f553…† (
(

r554.protoex"
Host
f554 † (
(

r555.protoex"
Host
f555À† (
(

r556.protoex"
Host
f556Ã† (
(

r557.protoex"
Host
f557Õ† (
(

r558.protoex"
Host
f558Œ† (
(

r559.protoex"
Host
f559œ† (
(

r560.protoex"
Host
f560–† (
(

r561.protoex"
Host
f561—† (
(

r562.protoex"
Host
f562“† (
(

r563.protoex"
Host
f563”† (
(

r564.protoex"
Host
f564‘† (
(

r565.protoex"
Host
f565’† (
(

r566.protoex"
Host
f566÷† (
(

r567.protoex"
Host
f567◊† (
(

r568.protoex"
Host
f568ÿ† (
(

r569.protoex"
Host
f569Ÿ† (
(

r570.protoex"
Host
f570⁄† (
(

r571.protoex"
Host
f571€† (
(

r572.protoex"
Host
f572‹† (
(

r573.protoex"
Host
f573›† (
(

r574.protoex"
Host
f574ﬁ† (
(

r575.protoex"
Host
f575ﬂ† (
(

r576.protoex"
Host
f576‡† (
(

r577.protoex"
Host
f577·† (
(

r578.protoex"
Host
f578‚† (
(

r579.protoex"
Host
f579„† (
(

r580.protoex"
Host
f580‰† (
(

r581.protoex"
Host
f581Â† (
(

r582.protoex"
Host
f582Ê† (
(

r583.protoex"
Host
f583Á† (
(

r584.protoex"
Host
f584Ë† (
(

r585.protoex"
Host
f585È† (
(

r586.protoex"
Host
f586Í† (
(

r587.protoex"
Host
f587Î† (
(

r588.protoex"
Host
f588Ï† (
(

r589.protoex"
Host
f589Ì† (
(

r590.protoex"
Host
f590Ó† (
(

r591.protoex"
Host
f591Ô† (
(

r592.protoex"
Host
f592† (
(

r593.protoex"
Host
f593Ò† (
(

r594.protoex"
Host
f594Ú† (
(

r595.protoex"
Host
f595Û† (
(

r596.protoex"
Host
f596Ù† (
(

r597.protoex"
Host
f597ı† (
(

r598.protoex"
Host
f598ˆ† (
(

r599.protoex"
Host
f599˜† (
(

r600.protoex"
Host
f600¯† (
(

r601.protoex"
Host
f601˘† (
(

r602.protoex"
Host
f602˙† (
(

r603.protoex"
Host
f603˚† (
(

r604.protoex"
Host
f604¸† (
(

r605.protoex"
Host
f605˝† (
(

r606.protoex"
Host
f606˛† (
(

r607.protoex"
Host
f607ˇ† (
(

r608.protoex"
Host
f608Ä° (
(

r609.protoex"
Host
f609Å° (
(

r610.protoex"
Host
f610Ç° (
(

r611.protoex"
Host
f611É° (
(

r612.protoex"
Host
f612Ñ° (
(

r613.protoex"
Host
f613Ö° (
(

r614.protoex"
Host
f614Ü° (
(

r615.protoex"
Host
f615á° (
(

r616.protoex"
Host
f616à° (
(

r617.protoex"
Host
f617â° (
(

r618.protoex"
Host
f618ä° (
(

r619.protoex"
Host
f619ã° (
(

r620.protoex"
Host
f620å° (
(

r621.protoex"
Host
f621ç° (
(

r622.protoex"
Host
f622é° (
(

r623.protoex"
Host
f623è° (
(

r624.protoex"
Host
f624ê° (
(

r625.protoex"
Host
f625ë° (
(

r626.protoex"
Host
f626í° (
(

r627.protoex"
Host
f627ì° (
(

r628.protoex"
Host
f628î° (
(

r629.protoex"
Host
f629ï° (
(

r630.protoex"
Host
f630ñ° (
(

r631.protoex"
Host
f631ó° (
(

r632.protoex"
Host
f632ò° (
(

r633.protoex"
Host
f633ô° (
(

r634.protoex"
Host
f634ö° (
(

r635.protoex"
Host
f635õ° (
(

r636.protoex"
Host
f636ú° (
(

r637.protoex"
Host
f637ù° (
(

r638.protoex"
Host
f638û° (
(

r639.protoex"
Host
f639ü° (
(

r640.protoex"
Host
f640†° (
(

r641.protoex"
Host
f641°° (
(

r642.protoex"
Host
f642¢° (
(

r643.protoex"
Host
f643£° (
(

r644.protoex"
Host
f644§° (
(

r645.protoex"
Host
f645•° (
(

r646.protoex"
Host
f646¶° (
(

r647.protoex"
Host
f647ß° (
(

r648.protoex"
Host
f648®° (
(

r649.protoex"
Host
f649©° (
(

r650.protoex"
Host
f650™° (
(

r651.protoex"
Host
f651´° (
(

r652.protoex"
Host
f652¨° (
(

r653.protoex"
Host
f653≠° (
(

r654.protoex"
Host
f654Æ° (
(

r655.protoex"
Host
f655Ø° (
(

r656.protoex"
Host
f656∞° (
(

r657.protoex"
Host
f657±° (
(

r658.protoex"
Host
f658≤° (
(

r659.protoex"
Host
f659≥° (
(

r660.protoex"
Host
f660¥° (
(

r661.protoex"
Host
f661µ° (
(

r662.protoex"
Host
f662∂° (
(

r663.protoex"
Host
f663∑° (
(

r664.protoex"
Host
f664∏° (
(

r665.protoex"
Host
f665π° (
(

r666.protoex"
Host
f666∫° (
(

r667.protoex"
Host
f667ª° (
(

r668.protoex"
Host
f668º° (
(

r669.protoex"
Host
f669Ω° (
(

r670.protoex"
Host
f670æ° (
(

r671.protoex"
Host
f671ø° (
(

r672.protoex"
Host
f672¿° (
(

r673.protoex"
Host
f673¡° (
(

r674.protoex"
Host
f674¬° (
(

r675.protoex"
Host
f675√° (
(

r676.protoex"
Host
f676ƒ° (
(

r677.protoex"
Host
f677≈° (
(

r678.protoex"
Host
f678∆° (
(

r679.protoex"
Host
f679«° (
(

r680.protoex"
Host
f680»° (
(

r681.protoex"
Host
f681…° (
(

r682.protoex"
Host
f682 ° (
(

r683.protoex"
Host
f683À° (
(

r684.protoex"
Host
f684Ã° (
(

r685.protoex"
Host
f685Õ° (
(

r686.protoex"
Host
f686Œ° (
(

r687.protoex"
Host
f687œ° (
(

r688.protoex"
Host
f688–° (
(

r689.protoex"
Host
f689—° (
(

r690.protoex"
Host
f690“° (
(

r691.protoex"
Host
f691”° (
(

r692.protoex"
Host
f692‘° (
(

r693.protoex"
Host
f693’° (
(

r694.protoex"
Host
f694÷° (
(

r695.protoex"
Host
f695◊° (
(

r696.protoex"
Host
f696ÿ° (
(

r697.protoex"
Host
f697Ÿ° (
(

r698.protoex"
Host
f698⁄° (
(

r699.protoex"
Host
f699€° (
(

r700.protoex"
Host
f700‹° (
(

r701.protoex"
Host
f701›° (
(

r702.protoex"
Host
f702ﬁ° (
(

r703.protoex"
Host
f703ﬂ° (
(

r704.protoex"
Host
f704‡° (
(

r705.protoex"
Host
f705·° (
(

r706.protoex"
Host
f706‚° (
(

r707.protoex"
Host
f707„° (
(

r708.protoex"
Host
f708‰° (
(

r709.protoex"
Host
f709Â° (
(

r710.protoex"
Host
f710Ê° (
(

r711.protoex"
Host
f711Á° (
(

r712.protoex"
Host
f712Ë° (
(

r713.protoex"
Host
f713È° (
(

r714.protoex"
Host
f714Í° (
(

r715.protoex"
Host
f715Î° (
(

r716.protoex"
Host
f716Ï° (
(

r717.protoex"
Host
f717Ì° (
(

r718.protoex"
Host
f718Ó° (
(

r719.protoex"
Host
f719Ô° (
(

r720.protoex"
Host
f720° (
(

r721.protoex"
Host
f721Ò° (
(

r722.protoex"
Host
f722Ú° (
(

r723.protoex"
Host
f723Û° (
(

r724.protoex"
Host
f724Ù° (
(

r725.protoex"
Host
f725ı° (
(

r726.protoex"
Host
f726ˆ° (
(

r727.protoex"
Host
f727˜° (
(

r728.protoex"
Host
f728¯° (
(

r729.protoex"
Host
f729˘° (
(

r730.protoex"
Host
f730˙° (
(

r731.protoex"
Host
f731˚° (
(

r732.protoex"
Host
f732¸° (
(

r733.protoex"
Host
f733˝° (
(

r734.protoex"
Host
f734˛° (
(

r735.protoex"
Host
f735ˇ° (
(

r736.protoex"
Host
f736Ä¢ (
(

r737.protoex"
Host
f737Å¢ (
(

r738.protoex"
Host
f738Ç¢ (
(

r739.protoex"
Host
f739É¢ (
(

r740.protoex"
Host
f740Ñ¢ (
(

r741.protoex"
Host
f741Ö¢ (
(

r742.protoex"
Host
f742Ü¢ (
(

r743.protoex"
Host
f743á¢ (
(

r744.protoex"
Host
f744à¢ (
(

r745.protoex"
Host
f745â¢ (
(

r746.protoex"
Host
f746ä¢ (
(

r747.protoex"
Host
f747ã¢ (
(

r748.protoex"
Host
f748å¢ (
(

r749.protoex"
Host
f749ç¢ (
(

r750.protoex"
Host
f750é¢ (
(

r751.protoex"
Host
f751è¢ (
(

r752.protoex"
Host
f752ê¢ (
(

r753.protoex"
Host
f753ë¢ (
(

r754.protoex"
Host
f754í¢ (
(

r755.protoex"
Host
f755ì¢ (
(

r756.protoex"
Host
f756î¢ (
(

r757.protoex"
Host
f757ï¢ (
(

r758.protoex"
Host
f758ñ¢ (
(

r759.protoex"
Host
f759ó¢ (
(

r760.protoex"
Host
f760ò¢ (
(

r761.protoex"
Host
f761ô¢ (
(

r762.protoex"
Host
f762ö¢ (
(

r763.protoex"
Host
f763õ¢ (
(

r764.protoex"
Host
f764ú¢ (
(

r765.protoex"
Host
f765ù¢ (
(

r766.protoex"
Host
f766û¢ (
(

r767.protoex"
Host
f767ü¢ (
(

r768.protoex"
Host
f768†¢ (
(

r769.protoex"
Host
f769°¢ (
(

r770.protoex"
Host
f770¢¢ (
(

r771.protoex"
Host
f771£¢ (
(

r772.protoex"
Host
f772§¢ (
(

r773.protoex"
Host
f773•¢ (
(

r774.protoex"
Host
f774¶¢ (
(

r775.protoex"
Host
f775ß¢ (
(

r776.protoex"
Host
f776®¢ (
(

r777.protoex"
Host
f777©¢ (
(

r778.protoex"
Host
f778™¢ (
(

r779.protoex"
Host
f779´¢ (
(

r780.protoex"
Host
f780¨¢ (
(

r781.protoex"
Host
f781≠¢ (
(

r782.protoex"
Host
f782Æ¢ (
(

r783.protoex"
Host
f783Ø¢ (
(

r784.protoex"
Host
f784∞¢ (
(

r785.protoex"
Host
f785±¢ (
(

r786.protoex"
Host
f786≤¢ (
(

r787.protoex"
Host
f787≥¢ (
(

r788.protoex"
Host
f788¥¢ (
(

r789.protoex"
Host
f789µ¢ (
(

r790.protoex"
Host
f790∂¢ (
(

r791.protoex"
Host
f791∑¢ (
(

r792.protoex"
Host
f792∏¢ (
(

r793.protoex"
Host
f793π¢ (
(

r794.protoex"
Host
f794∫¢ (
(

r795.protoex"
Host
f795ª¢ (
(

r796.protoex"
Host
f796º¢ (
(

r797.protoex"
Host
f797Ω¢ (
(

r798.protoex"
Host
f798æ¢ (
(

r799.protoex"
Host
f799ø¢ (
(

r800.protoex"
Host
f800¿¢ (
(

r801.protoex"
Host
f801¡¢ (
(

r802.protoex"
Host
f802¬¢ (
(

r803.protoex"
Host
f803√¢ (
(

r804.protoex"
Host
f804ƒ¢ (
(

r805.protoex"
Host
f805≈¢ (
(

r806.protoex"
Host
f806∆¢ (
(

r807.protoex"
Host
f807«¢ (
(

r808.protoex"
Host
f808»¢ (
(

r809.protoex"
Host
f809…¢ (
(

r810.protoex"
Host
f810 ¢ (
(

r811.protoex"
Host
f811À¢ (
(

r812.protoex"
Host
f812Ã¢ (
(

r813.protoex"
Host
f813Õ¢ (
(

r814.protoex"
Host
f814Œ¢ (
(

r815.protoex"
Host
f815œ¢ (
(

r816.protoex"
Host
f816–¢ (
(

r817.protoex"
Host
f817—¢ (
(

r818.protoex"
Host
f818“¢ (
(

r819.protoex"
Host
f819”¢ (
(

r820.protoex"
Host
f820‘¢ (
(

r821.protoex"
Host
f821’¢ (
(

r822.protoex"
Host
f822÷¢ (
(

r823.protoex"
Host
f823◊¢ (
(

r824.protoex"
Host
f824ÿ¢ (
(

r825.protoex"
Host
f825Ÿ¢ (
(

r826.protoex"
Host
f826⁄¢ (
(

r827.protoex"
Host
f827€¢ (
(

r828.protoex"
Host
f828‹¢ (
(

r829.protoex"
Host
f829›¢ (
(

r830.protoex"
Host
f830ﬁ¢ (
(

r831.protoex"
Host
f831ﬂ¢ (
(

r832.protoex"
Host
f832‡¢ (
(

r833.protoex"
Host
f833·¢ (
(

r834.protoex"
Host
f834‚¢ (
(

r835.protoex"
Host
f835„¢ (
(

r836.protoex"
Host
f836‰¢ (
(

r837.protoex"
Host
f837Â¢ (
(

r838.protoex"
Host
f838Ê¢ (
(

r839.protoex"
Host
f839Á¢ (
(

r840.protoex"
Host
f840Ë¢ (
(

r841.protoex"
Host
f841È¢ (
(

r842.protoex"
Host
f842Í¢ (
(

r843.protoex"
Host
f843Î¢ (
(

r844.protoex"
Host
f844Ï¢ (
(

r845.protoex"
Host
f845Ì¢ (
(

r846.protoex"
Host
f846Ó¢ (
(

r847.protoex"
Host
f847Ô¢ (
(

r848.protoex"
Host
f848¢ (
(

r849.protoex"
Host
f849Ò¢ (
(

r850.protoex"
Host
f850Ú¢ (
(

r851.protoex"
Host
f851Û¢ (
(

r852.protoex"
Host
f852Ù¢ (
(

r853.protoex"
Host
f853ı¢ (
(

r854.protoex"
Host
f854ˆ¢ (
(

r855.protoex"
Host
f855˜¢ (
(

r856.protoex"
Host
f856¯¢ (
(

r857.protoex"
Host
f857˘¢ (
(

r858.protoex"
Host
f858˙¢ (
(

r859.protoex"
Host
f859˚¢ (
(

r860.protoex"
Host
f860¸¢ (
(

r861.protoex"
Host
f861˝¢ (
(

r862.protoex"
Host
f862˛¢ (
(

r863.protoex"
Host
f863ˇ¢ (
(

r864.protoex"
Host
f864Ä£ (
(

r865.protoex"
Host
f865Å£ (
(

r866.protoex"
Host
f866Ç£ (
(

r867.protoex"
Host
f867É£ (
(

r868.protoex"
Host
f868Ñ£ (
(

r869.protoex"
Host
f869Ö£ (
(

r870.protoex"
Host
f870Ü£ (
(

r871.protoex"
Host
f871á£ (
(

r872.protoex"
Host
f872à£ (
(

r873.protoex"
Host
f873â£ (
(

r874.protoex"
Host
f874ä£ (
(

r875.protoex"
Host
f875ã£ (
(

r876.protoex"
Host
f876å£ (
(

r877.protoex"
Host
f877ç£ (
(

r878.protoex"
Host
f878é£ (
(

r879.protoex"
Host
f879è£ (
(

r880.protoex"
Host
f880ê£ (
(

r881.protoex"
Host
f881ë£ (
(

r882.protoex"
Host
f882í£ (
(

r883.protoex"
Host
f883ì£ (
(

r884.protoex"
Host
f884î£ (
(

r885.protoex"
Host
f885ï£ (
(

r886.protoex"
Host
f886ñ£ (
(

r887.protoex"
Host
f887ó£ (
(

r888.protoex"
Host
f888ò£ (
(

r889.protoex"
Host
f889ô£ (
(

r890.protoex"
Host
f890ö£ (
(

r891.protoex"
Host
f891õ£ (
(

r892.protoex"
Host
f892ú£ (
(

r893.protoex"
Host
f893ù£ (
(

r894.protoex"
Host
f894û£ (
(

r895.protoex"
Host
f895ü£ (
(

r896.protoex"
Host
f896†£ (
(

r897.protoex"
Host
f897°£ (
(

r898.protoex"
Host
f898¢£ (
(

r899.protoex"
Host
f899££ (
(

r900.protoex"
Host
f900§£ (
(

r901.protoex"
Host
f901•£ (
(

r902.protoex"
Host
f902¶£ (
(

r903.protoex"
Host
f903ß£ (
(

r904.protoex"
Host
f904®£ (
(

r905.protoex"
Host
f905©£ (
(

r906.protoex"
Host
f906™£ (
(

r907.protoex"
Host
f907´£ (
(

r908.protoex"
Host
f908¨£ (
(

r909.protoex"
Host
f909≠£ (
(

r910.protoex"
Host
f910Æ£ (
(

r911.protoex"
Host
f911Ø£ (
(

r912.protoex"
Host
f912∞£ (
(

r913.protoex"
Host
f913±£ (
(

r914.protoex"
Host
f914≤£ (
(

r915.protoex"
Host
f915≥£ (
(

r916.protoex"
Host
f916¥£ (
(

r917.protoex"
Host
f917µ£ (
(

r918.protoex"
Host
f918∂£ (
(

r919.protoex"
Host
f919∑£ (
(

r920.protoex"
Host
f920∏£ (
(

r921.protoex"
Host
f921π£ (
(

r922.protoex"
Host
f922∫£ (
(

r923.protoex"
Host
f923ª£ (
(

r924.protoex"
Host
f924º£ (
(

r925.protoex"
Host
f925Ω£ (
(

r926.protoex"
Host
f926æ£ (
(

r927.protoex"
Host
f927ø£ (
(

r928.protoex"
Host
f928¿£ (
(

r929.protoex"
Host
f929¡£ (
(

r930.protoex"
Host
f930¬£ (
(

r931.protoex"
Host
f931√£ (
(

r932.protoex"
Host
f932ƒ£ (
(

r933.protoex"
Host
f933≈£ (
(

r934.protoex"
Host
f934∆£ (
(

r935.protoex"
Host
f935«£ (
(

r936.protoex"
Host
f936»£ (
(

r937.protoex"
Host
f937…£ (
(

r938.protoex"
Host
f938 £ (
(

r939.protoex"
Host
f939À£ (
(

r940.protoex"
Host
f940Ã£ (
(

r941.protoex"
Host
f941Õ£ (
(

r942.protoex"
Host
f942Œ£ (
(

r943.protoex"
Host
f943œ£ (
(

r944.protoex"
Host
f944–£ (
(

r945.protoex"
Host
f945—£ (
(

r946.protoex"
Host
f946“£ (
(

r947.protoex"
Host
f947”£ (
(

r948.protoex"
Host
f948‘£ (
(

r949.protoex"
Host
f949’£ (
(

r950.protoex"
Host
f950÷£ (
(

r951.protoex"
Host
f951◊£ (
(

r952.protoex"
Host
f952ÿ£ (
(

r953.protoex"
Host
f953Ÿ£ (
(

r954.protoex"
Host
f954⁄£ (
(

r955.protoex"
Host
f955€£ (
(

r956.protoex"
Host
f956‹£ (
(

r957.protoex"
Host
f957›£ (
(

r958.protoex"
Host
f958ﬁ£ (
(

r959.protoex"
Host
f959ﬂ£ (
(

r960.protoex"
Host
f960‡£ (
(

r961.protoex"
Host
f961·£ (
(

r962.protoex"
Host
f962‚£ (
(

r963.protoex"
Host
f963„£ (
(

r964.protoex"
Host
f964‰£ (
(

r965.protoex"
Host
f965Â£ (
(

r966.protoex"
Host
f966Ê£ (
(

r967.protoex"
Host
f967Á£ (
(

r968.protoex"
Host
f968Ë£ (
(

r969.protoex"
Host
f969È£ (
(

r970.protoex"
Host
f970Í£ (
(

r971.protoex"
Host
f971Î£ (
(

r972.protoex"
Host
f972Ï£ (
(

r973.protoex"
Host
f973Ì£ (
(

r974.protoex"
Host
f974Ó£ (
(

r975.protoex"
Host
f975Ô£ (
(

r976.protoex"
Host
f976£ (
(

r977.protoex"
Host
f977Ò£ (
(

r978.protoex"
Host
f978Ú£ (
(

r979.protoex"
Host
f979Û£ (
(

r980.protoex"
Host
f980Ù£ (
(

r981.protoex"
Host
f981ı£ (
(

r982.protoex"
Host
f982ˆ£ (
(

r983.protoex"
Host
f983˜£ (
(

r984.protoex"
Host
f984¯£ (
(

r985.protoex"
Host
f985˘£ (
(

r986.protoex"
Host
f986˙£ (
(

r987.protoex"
Host
f987˚£ (
(

r988.protoex"
Host
f988¸£ (
(

r989.protoex"
Host
f989˝£ (
(

r990.protoex"
Host
f990˛£ (
(

r991.protoex"
Host
f991ˇ£ (
(

r992.protoex"
Host
f992Ä§ (
(

r993.protoex"
Host
f993Å§ (
(

r994.protoex"
Host
f994Ç§ (
(

r995.protoex"
Host
f995É§ (
(

r996.protoex"
Host
f996Ñ§ (
(

r997.protoex"
Host
f997Ö§ (
(

r998.protoex"
Host
f998Ü§ (
(

r999.protoex"
Host
f999á§ (